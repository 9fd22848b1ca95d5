// astro_arguments.cpp - the day's astronomical arguments and the nodal
// factors of the ten basic constituents.
//
// Time is counted from 1 January 2000 in whole years Y and days D, with one
// leap day in every fourth year.  The arguments N (moon's ascending node),
// p (lunar perigee), s (moon's mean longitude) and h (sun's mean longitude)
// are linear in Y and D, in degrees, never reduced modulo 360.  The yearly
// rates are constants of their own, not 365 times the daily ones.
//
// Nodal factors: for Mm, Mf, O1, K1, J1, OO1, M2 and K2
//     f = ((c0 + c1 cos N) + c2 cos 2N) + c3 cos 3N
//     u = (c4 sin N + c5 sin 2N) + c6 sin 3N            (degrees)
// with the coefficients of basic_node_coef; L2 and M1 have closed forms in
// p and N, with u from a two-argument arc tangent.
#include <cmath>

#include "common/int32_ops.h"
#include "math/arctangent.h"
#include "math/cosine.h"
#include "math/sine.h"
#include "tide/tide.h"

namespace eb {

// Rows c0..c6; columns Mm, Mf, O1, K1, J1, OO1, M2, K2.
const double basic_node_coef[7][8] = {
    //        Mm       Mf       O1       K1       J1      OO1       M2       K2
    {1.0, 1.0429, 1.0089, 1.006, 1.0129, 1.1027, 1.0004, 1.0241},        // c0  constant of f
    {-0.13, 0.4135, 0.1871, 0.115, 0.1676, 0.6504, -0.0373, 0.2863},     // c1  cos N
    {0.0013, -0.004, -0.0147, -0.0088, -0.017, 0.0317, 0.0002, 0.0083},  // c2  cos 2N
    {0.0, 0.0, 0.0014, 0.0006, 0.0016, -0.0014, 0.0, -0.0015},           // c3  cos 3N
    {0.0, -23.74, 10.8, -8.86, -12.94, -36.68, -2.14, -17.74},           // c4  sin N  (u, deg)
    {0.0, 2.68, -1.34, 0.68, 1.34, 4.02, 0.0, 0.68},                     // c5  sin 2N (u, deg)
    {0.0, -0.38, 0.19, -0.07, -0.19, -0.57, 0.0, -0.04},                 // c6  sin 3N (u, deg)
};

// Radians per degree for 3N: three times tide_deg_to_rad, rounded once.
constexpr double tide_3deg_to_rad = 0.05235987756666667;

// astronomical_arguments - N, p, s, h in degrees for 00:00 UTC of a day.
//
//   year        calendar year
//   day_number  0-based day of the year (1 January = 0)
//
// Y = year - 2000; L = (year + 3) / 4 - 500 (truncating division), the leap
// days since 2000; D = day_number + L.  The integer steps wrap in two's
// complement, so far years give defined (if meaningless) values.
astro_arguments astronomical_arguments(int32_t year, int32_t day_number) {
    const double y = static_cast<double>(wrap_sub(year, 2000));
    const int32_t leap_days = wrap_sub(wrap_add(year, 3) / 4, 500);
    const double d = static_cast<double>(wrap_add(day_number, leap_days));
    astro_arguments a;
    a.n = (125.071 - 19.32812 * y) - 0.052954 * d;
    a.p = (83.298 + 40.66229 * y) + 0.111404 * d;
    a.s = (211.728 + 129.38471 * y) + 13.176396 * d;
    a.h = (279.974 - 0.23871 * y) + 0.985647 * d;
    return a;
}

// basic_node_factors - f and u of Mm, Mf, O1, K1, J1, OO1, M2, K2, L2, M1
// into day.basic_node_f and day.basic_node_u (u in degrees).
//
//   day  the station-day written
//   n    longitude of the moon's node, degrees
//   p    longitude of the lunar perigee, degrees
void basic_node_factors(tide_day &day, double n, double p) {
    const double k = tide_deg_to_rad;
    const double a1 = n * k;
    const double a2 = (n + n) * k;
    const double a3 = n * tide_3deg_to_rad;
    const double sin_n = sin_kernel(a1), cos_n = cos_kernel(a1);
    const double sin_2n = sin_kernel(a2), cos_2n = cos_kernel(a2);
    const double sin_3n = sin_kernel(a3), cos_3n = cos_kernel(a3);

    for (int j = 0; j < 8; ++j) {
        const double(&c)[7][8] = basic_node_coef;
        day.basic_node_f[j] = ((c[0][j] + c[1][j] * cos_n) + c[2][j] * cos_2n) + c[3][j] * cos_3n;
        day.basic_node_u[j] = (c[4][j] * sin_n + c[5][j] * sin_2n) + c[6][j] * sin_3n;
    }

    // L2: 2p, 2p - N and 2p - 2N formed in degrees as written.
    const double p2 = p + p;
    const double p2_n = p2 - n;
    const double p2_2n = p2_n - n;
    const double sin_p2 = sin_kernel(p2 * k), cos_p2 = cos_kernel(p2 * k);
    const double sin_p2_n = sin_kernel(p2_n * k), cos_p2_n = cos_kernel(p2_n * k);
    const double sin_p2_2n = sin_kernel(p2_2n * k), cos_p2_2n = cos_kernel(p2_2n * k);
    {
        const double c = (((1.0 - 0.2505 * cos_p2) - 0.1102 * cos_p2_n) - 0.0156 * cos_p2_2n) - 0.037 * cos_n;
        const double s = (((-0.2505 * sin_p2) - 0.1102 * sin_p2_n) - 0.0156 * sin_p2_2n) - 0.037 * sin_n;
        day.basic_node_f[basic_l2] = std::sqrt(c * c + s * s);
        day.basic_node_u[basic_l2] = atan2_kernel(s, c) / k;
    }

    // M1.
    const double pn = p - n;
    const double sin_p = sin_kernel(p * k), cos_p = cos_kernel(p * k);
    const double sin_pn = sin_kernel(pn * k), cos_pn = cos_kernel(pn * k);
    {
        const double c = (cos_p + cos_p) + 0.4 * cos_pn;
        const double s = sin_p + 0.2 * sin_pn;
        day.basic_node_f[basic_m1] = std::sqrt(c * c + s * s);
        day.basic_node_u[basic_m1] = atan2_kernel(s, c) / k;
    }
}

// equilibrium_arguments - the day's nodal factors and phase arguments: the
// astronomical arguments, the basic nodal factors, those of every
// constituent and the phase arguments at local midnight, in this order.
//
//   day         the station-day: reads station_longitude; writes
//               basic_node_f, basic_node_u, node_f, node_u and phase_arg
//   year        pointer to the calendar year (read once)
//   day_number  pointer to the 0-based day of the year (read once)
void equilibrium_arguments(tide_day &day, const int32_t *year, const int32_t *day_number) {
    const astro_arguments a = astronomical_arguments(*year, *day_number);
    basic_node_factors(day, a.n, a.p);
    assign_node_factors(day);
    phase_arguments(day, a.s, a.h, a.p);
}

}  // namespace eb
