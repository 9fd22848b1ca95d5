// node_factors.cpp - nodal factor f and correction u of all 60 constituents
// from those of the ten basic constituents.
//
// Eleven solar constituents take f = 1, u = 0; most others copy one basic
// constituent (MSf, SO1 and 2SM2 with u negated); compound constituents take
// a product of basic factors and the matching sum of corrections, each
// correction multiplied by the power of its factor.  Powers are formed as
// f2 = f * f and f3 = f * (f * f); M3 takes the square root of that cube.
#include <cmath>

#include "tide/tide.h"

namespace eb {

// assign_node_factors - day.node_f[0..59] (dimensionless) and
// day.node_u[0..59] (degrees) from day.basic_node_f and day.basic_node_u.
void assign_node_factors(tide_day &day) {
    const double *basic_node_f = day.basic_node_f;
    const double *basic_node_u = day.basic_node_u;
    const double f_mm = basic_node_f[basic_mm], u_mm = basic_node_u[basic_mm];
    const double f_mf = basic_node_f[basic_mf], u_mf = basic_node_u[basic_mf];
    const double f_o1 = basic_node_f[basic_o1], u_o1 = basic_node_u[basic_o1];
    const double f_k1 = basic_node_f[basic_k1], u_k1 = basic_node_u[basic_k1];
    const double f_j1 = basic_node_f[basic_j1], u_j1 = basic_node_u[basic_j1];
    const double f_oo1 = basic_node_f[basic_oo1], u_oo1 = basic_node_u[basic_oo1];
    const double f_m2 = basic_node_f[basic_m2], u_m2 = basic_node_u[basic_m2];
    const double f_k2 = basic_node_f[basic_k2], u_k2 = basic_node_u[basic_k2];
    const double f_l2 = basic_node_f[basic_l2], u_l2 = basic_node_u[basic_l2];
    const double f_m1 = basic_node_f[basic_m1], u_m1 = basic_node_u[basic_m1];

    const double f_m2_2 = f_m2 * f_m2;
    const double f_m2_3 = f_m2 * (f_m2 * f_m2);
    const double f_o1_2 = f_o1 * f_o1;

    double *f = day.node_f, *u = day.node_u;
    // clang-format off
    //                                      index symbol
    f[0]  = 1.0;            u[0]  = 0.0;               //  0 Sa
    f[1]  = 1.0;            u[1]  = 0.0;               //  1 Ssa
    f[2]  = f_mm;           u[2]  = u_mm;              //  2 Mm
    f[3]  = f_m2;           u[3]  = -u_m2;             //  3 MSf
    f[4]  = f_mf;           u[4]  = u_mf;              //  4 Mf
    f[5]  = f_o1;           u[5]  = u_o1;              //  5 2Q1
    f[6]  = f_o1;           u[6]  = u_o1;              //  6 sigma1
    f[7]  = f_o1;           u[7]  = u_o1;              //  7 Q1
    f[8]  = f_o1;           u[8]  = u_o1;              //  8 rho1
    f[9]  = f_o1;           u[9]  = u_o1;              //  9 O1
    f[10] = f_m2;           u[10] = u_m2;              // 10 MP1
    f[11] = f_m1;           u[11] = u_m1;              // 11 M1
    f[12] = f_j1;           u[12] = u_j1;              // 12 chi1
    f[13] = 1.0;            u[13] = 0.0;               // 13 pi1
    f[14] = 1.0;            u[14] = 0.0;               // 14 P1
    f[15] = 1.0;            u[15] = 0.0;               // 15 S1
    f[16] = f_k1;           u[16] = u_k1;              // 16 K1
    f[17] = 1.0;            u[17] = 0.0;               // 17 psi1
    f[18] = 1.0;            u[18] = 0.0;               // 18 phi1
    f[19] = f_j1;           u[19] = u_j1;              // 19 theta1
    f[20] = f_j1;           u[20] = u_j1;              // 20 J1
    f[21] = f_o1;           u[21] = -u_o1;             // 21 SO1
    f[22] = f_oo1;          u[22] = u_oo1;             // 22 OO1
    f[23] = f_o1_2;         u[23] = 2.0 * u_o1;        // 23 OQ2
    f[24] = f_m2_2;         u[24] = 2.0 * u_m2;        // 24 MNS2
    f[25] = f_m2;           u[25] = u_m2;              // 25 2N2
    f[26] = f_m2;           u[26] = u_m2;              // 26 mu2
    f[27] = f_m2;           u[27] = u_m2;              // 27 N2
    f[28] = f_m2;           u[28] = u_m2;              // 28 nu2
    f[29] = f_o1;           u[29] = u_o1;              // 29 OP2
    f[30] = f_m2;           u[30] = u_m2;              // 30 M2
    f[31] = f_m2 * f_k2;    u[31] = u_m2 + u_k2;       // 31 MKS2
    f[32] = f_m2;           u[32] = u_m2;              // 32 lambda2
    f[33] = f_l2;           u[33] = u_l2;              // 33 L2
    f[34] = 1.0;            u[34] = 0.0;               // 34 T2
    f[35] = 1.0;            u[35] = 0.0;               // 35 S2
    f[36] = 1.0;            u[36] = 0.0;               // 36 R2
    f[37] = f_k2;           u[37] = u_k2;              // 37 K2
    f[38] = f_m2_2;         u[38] = 2.0 * u_m2;        // 38 MSN2
    f[39] = f_j1 * f_k1;    u[39] = u_j1 + u_k1;       // 39 KJ2
    f[40] = f_m2;           u[40] = -u_m2;             // 40 2SM2
    f[41] = f_o1 * f_m2;    u[41] = u_m2 + u_o1;       // 41 MO3
    f[42] = std::sqrt(f_m2_3); u[42] = 1.5 * u_m2;     // 42 M3
    f[43] = f_o1;           u[43] = u_o1;              // 43 SO3
    f[44] = f_m2 * f_k1;    u[44] = u_m2 + u_k1;       // 44 MK3
    f[45] = f_k1;           u[45] = u_k1;              // 45 SK3
    f[46] = f_m2_2;         u[46] = 2.0 * u_m2;        // 46 MN4
    f[47] = f_m2_2;         u[47] = 2.0 * u_m2;        // 47 M4
    f[48] = f_m2;           u[48] = u_m2;              // 48 SN4
    f[49] = f_m2;           u[49] = u_m2;              // 49 MS4
    f[50] = f_m2 * f_k2;    u[50] = u_m2 + u_k2;       // 50 MK4
    f[51] = 1.0;            u[51] = 0.0;               // 51 S4
    f[52] = f_k2;           u[52] = u_k2;              // 52 SK4
    f[53] = f_m2_3;         u[53] = 3.0 * u_m2;        // 53 2MN6
    f[54] = f_m2_3;         u[54] = 3.0 * u_m2;        // 54 M6
    f[55] = f_m2_2;         u[55] = 2.0 * u_m2;        // 55 MSN6
    f[56] = f_m2_2;         u[56] = 2.0 * u_m2;        // 56 2MS6
    f[57] = f_k2 * f_m2_2;  u[57] = u_k2 + 2.0 * u_m2; // 57 2MK6
    f[58] = f_m2;           u[58] = u_m2;              // 58 2SM6
    f[59] = f_m2 * f_k2;    u[59] = u_m2 + u_k2;       // 59 MSK6
    // clang-format on
}

}  // namespace eb
