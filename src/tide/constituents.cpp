// constituents.cpp - the fixed table of 60 harmonic constituents and their
// angular speeds.
//
// Each constituent's speed is an integer combination of four hourly rates
// (mean solar time, and the mean longitudes s of the moon, h of the sun and p
// of the lunar perigee); its phase argument is an integer combination of the
// day's s, h and p, a constant in whole degrees and a multiple of the
// station's east longitude.  The argument columns are kept apart from the
// speed columns even where they agree.  Rows are grouped by species 0, 1, 2,
// 3, 4, 6 and ordered by strictly increasing speed.
#include "tide/tide.h"

namespace eb {

// clang-format off
// Species: multiplier of 15 degrees per hour (mean solar time).
constexpr int32_t speed_species[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            0,      0,      0,      0,      0,      1,      1,      1,      1,      1,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
            1,      1,      1,      1,      1,      1,      1,      1,      1,      1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
            1,      1,      1,      2,      2,      2,      2,      2,      2,      2,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
            2,      2,      2,      2,      2,      2,      2,      2,      2,      2,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
            2,      3,      3,      3,      3,      3,      4,      4,      4,      4,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
            4,      4,      4,      6,      6,      6,      6,      6,      6,      6,
};

// Multiplier of the hourly rate of s, the moon's mean longitude.
constexpr int32_t speed_s[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            0,      0,      1,      2,      2,     -4,     -4,     -3,     -3,     -2,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
           -2,     -1,     -1,      0,      0,      0,      0,      0,      0,      1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
            1,      2,      2,     -5,     -5,     -4,     -4,     -3,     -3,     -2,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
           -2,     -2,     -1,     -1,      0,      0,      0,      0,      1,      1,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
            2,     -4,     -3,     -2,     -2,      0,     -5,     -4,     -3,     -2,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
           -2,      0,      0,     -7,     -6,     -5,     -4,     -4,     -2,     -2,
};

// Multiplier of the hourly rate of h, the sun's mean longitude.
constexpr int32_t speed_h[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            1,      2,      0,     -2,      0,      1,      3,      1,      3,      1,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
            3,      1,      3,     -2,     -1,      0,      1,      2,      3,     -1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
            1,     -1,      1,      2,      4,      2,      4,      2,      4,      0,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
            2,      4,      0,      2,     -1,      0,      1,      2,      0,      2,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
           -2,      3,      3,      1,      3,      1,      4,      4,      2,      2,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
            4,      0,      2,      6,      6,      4,      4,      6,      2,      4,
};

// Multiplier of the hourly rate of p, the longitude of the lunar perigee.
constexpr int32_t speed_p[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            0,      0,     -1,      0,      0,      2,      0,      1,     -1,      0,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
            0,      0,     -1,      0,      0,      0,      0,      0,      0,      1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
           -1,      0,      0,      1,      1,      2,      0,      1,     -1,      0,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
            0,      0,      1,     -1,      0,      0,      0,      0,     -1,     -1,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
            0,      0,      0,      0,      0,      0,      1,      0,      1,      0,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
            0,      0,      0,      1,      0,      1,      0,      0,      0,      0,
};

// Multiplier of s in the phase argument.
const int32_t arg_s[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            0,      0,      1,      2,      2,     -4,     -4,     -3,     -3,     -2,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
           -2,     -1,     -1,      0,      0,      0,      0,      0,      0,      1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
            1,      2,      2,     -5,     -5,     -4,     -4,     -3,     -3,     -2,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
           -2,     -2,     -1,     -1,      0,      0,      0,      0,      1,      1,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
            2,     -4,     -3,     -2,     -2,      0,     -5,     -4,     -3,     -2,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
           -2,      0,      0,     -7,     -6,     -5,     -4,     -4,     -2,     -2,
};

// Multiplier of h in the phase argument.
const int32_t arg_h[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            1,      2,      0,     -2,      0,      1,      3,      1,      3,      1,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
            3,      1,      3,     -2,     -1,      0,      1,      2,      3,     -1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
            1,     -1,      1,      2,      4,      2,      4,      2,      4,      0,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
            2,      4,      0,      2,     -1,      0,      1,      2,      0,      2,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
           -2,      3,      3,      1,      3,      1,      4,      4,      2,      2,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
            4,      0,      2,      6,      6,      4,      4,      6,      2,      4,
};

// Multiplier of p in the phase argument.
const int32_t arg_p[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            0,      0,     -1,      0,      0,      2,      0,      1,     -1,      0,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
            0,      0,     -1,      0,      0,      0,      0,      0,      0,      1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
           -1,      0,      0,      1,      1,      2,      0,      1,     -1,      0,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
            0,      0,      1,     -1,      0,      0,      0,      0,     -1,     -1,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
            0,      0,      0,      0,      0,      0,      1,      0,      1,      0,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
            0,      0,      0,      1,      0,      1,      0,      0,      0,      0,
};

// Constant of the phase argument, whole degrees.  pi1, psi1, T2 and R2
// carry the solar perigee at a fixed value in 193, 167, 283 and 257.
const int32_t arg_const[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            0,      0,      0,      0,      0,    270,    270,    270,    270,    270,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
           90,     90,     90,    193,    270,    180,     90,    167,     90,     90,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
           90,     90,     90,    180,      0,      0,      0,      0,      0,    180,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
            0,      0,    180,    180,    283,      0,    257,      0,      0,    180,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
            0,    270,    180,    270,     90,     90,      0,      0,      0,      0,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
            0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
};

// Multiplier of the station's east longitude in the phase argument.
const int32_t arg_lon[constituent_count] = {
    //     Sa     Ssa      Mm     MSf      Mf     2Q1  sigma1      Q1    rho1      O1   (0-9)
            0,      0,      0,      0,      0,      1,      1,      1,      1,      1,
    //    MP1      M1    chi1     pi1      P1      S1      K1    psi1    phi1  theta1   (10-19)
            1,      1,      1,      1,      1,      1,      1,      1,      1,      1,
    //     J1     SO1     OO1     OQ2    MNS2     2N2     mu2      N2     nu2     OP2   (20-29)
            1,      1,      1,      2,      2,      2,      2,      2,      2,      2,
    //     M2    MKS2 lambda2      L2      T2      S2      R2      K2    MSN2     KJ2   (30-39)
            2,      2,      2,      2,      2,      2,      2,      2,      2,      2,
    //   2SM2     MO3      M3     SO3     MK3     SK3     MN4      M4     SN4     MS4   (40-49)
            2,      3,      3,      3,      3,      3,      4,      4,      4,      4,
    //    MK4      S4     SK4    2MN6      M6    MSN6    2MS6    2MK6    2SM6    MSK6   (50-59)
            4,      4,      4,      6,      6,      6,      6,      6,      6,      6,
};

// Standard symbols, Greek letters spelled out.
const char *const constituent_symbol[constituent_count] = {
    "Sa",     "Ssa",    "Mm",     "MSf",    "Mf",     "2Q1",    "sigma1", "Q1",     "rho1",   "O1",
    "MP1",    "M1",     "chi1",   "pi1",    "P1",     "S1",     "K1",     "psi1",   "phi1",   "theta1",
    "J1",     "SO1",    "OO1",    "OQ2",    "MNS2",   "2N2",    "mu2",    "N2",     "nu2",    "OP2",
    "M2",     "MKS2",   "lambda2","L2",     "T2",     "S2",     "R2",     "K2",     "MSN2",   "KJ2",
    "2SM2",   "MO3",    "M3",     "SO3",    "MK3",    "SK3",    "MN4",    "M4",     "SN4",    "MS4",
    "MK4",    "S4",     "SK4",    "2MN6",   "M6",     "MSN6",   "2MS6",   "2MK6",   "2SM6",   "MSK6",
};
// clang-format on

// Hourly rates, degrees per hour: mean solar time, s, h, p.
constexpr double rate_solar = 15.0;
constexpr double rate_s = 0.54901652;
constexpr double rate_h = 0.04106864;
constexpr double rate_p = 0.00464181;

// The speeds from the four speed columns, evaluated by the compiler with
// the same IEEE double rounding as at run time:
//
// speed[i] = ((15 * species + 0.54901652 * s) + 0.04106864 * h)
//            + 0.00464181 * p, each product formed first, summed left to
// right in double precision.  Ten rows (Q1, chi1, SO1, MNS2, mu2, L2, MO3,
// MK4, MSN6, MSK6) come out one unit in the last place away from the double
// nearest their eight-decimal speeds; that is the defined value.
constexpr std::array<double, constituent_count> make_speeds() {
    std::array<double, constituent_count> out{};
    for (int i = 0; i < constituent_count; ++i) {
        out[i] = ((rate_solar * static_cast<double>(speed_species[i]) + rate_s * static_cast<double>(speed_s[i])) +
                  rate_h * static_cast<double>(speed_h[i])) +
                 rate_p * static_cast<double>(speed_p[i]);
    }
    return out;
}

constexpr std::array<double, constituent_count> speed = make_speeds();

}  // namespace eb
