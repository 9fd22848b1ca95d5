// cosine_parts.h - method, accuracy and constants of the cosine kernel.
//
// Method (each error bound stands on the line it bounds, in cosine_lanes.h
// and cosine_large.cpp)
//   1. cos is even.  The medium branch works on x itself: each of its steps
//      is odd in x (IEEE rounding is symmetric), so -x gives -r and the same
//      cosine.  The large branch works on ax = |x|.
//   2. Reduction by pi/2: x = n*pi/2 + r, n an integer, |r| <= pi/4 (a few
//      ulps more when x*2/pi rounds across a half-integer), r kept as an
//      unevaluated sum hi + lo of two doubles with |lo| <= ulp(hi)/2.
//      - Medium branch (Cody-Waite, reduce_medium in cosine_lanes.h): n the
//        nearest integer to x*(2/pi), pi/2 split into P1 + P2 + P3 + P4 so
//        that the first three products with n are exact.  Taken when
//        |x| < 2^20 and |hi| >= 2^-18 (medium_mask).
//      - Large branch (Payne-Hanek, cosine_large.cpp): |x| < 0.5 has n = 0
//        and r = x exactly; otherwise the bits of 2/pi that matter modulo 4
//        times the mantissa, in 32-bit integer pieces.  Every finite
//        ax >= 2^20, and the rare medium ax within 2^-18 of a multiple of
//        pi/2.
//   3. cos(x) = cos(r), -sin(r), -cos(r), sin(r) for n mod 4 = 0, 1, 2, 3
//      (cos_reduced): minimax polynomials in z = hi^2 (tools/math/
//      cos_coefficients.py), in Estrin's scheme, each result its leading
//      term plus the sum of the small ones, added last.  Vector lanes of
//      mixed parity take both from one tree, the sine's coefficients in
//      the cosine's places (cos_reduced).
//
// Accuracy
//   Below 1 ulp for every double: the final addition contributes 0.5 ulp,
//   the rounding of z (up to 0.25 ulp) and of the small terms about 0.3 ulp
//   more.  Measured against MPFR by tests/math/cosine_accuracy_test.cpp:
//   largest 0.7982 ulp, at 51877.91401721882 (tests/math/
//   cos_worst_cases.txt lists the largest found); README.md gives the
//   figures.
//
// Same bits everywhere: only IEEE double +, -, * in the written order, so
// the build must keep -ffp-contract=off and SSE2 arithmetic (no x87, no
// FMA).  The steps are written once, in cosine_lanes.h, for a double and
// for vectors of 2, 4 and 8 doubles alike.
#ifndef EBBON_MATH_COSINE_PARTS_H
#define EBBON_MATH_COSINE_PARTS_H

#include <bit>
#include <cstdint>

#include "math/exact_double.h"

namespace eb {

// Reduction.  P1 + P2 + P3 + P4 = pi/2 to within 2^-142.
EB_EXACT_DOUBLE(cos_two_over_pi, 0.6366197723675814, 0x3fe45f306dc9c883);     // 2/pi
EB_EXACT_DOUBLE(cos_round_shift, 6755399441055744.0, 0x4338000000000000);     // 1.5 * 2^52
EB_EXACT_DOUBLE(cos_medium_limit, 1048576.0, 0x4130000000000000);             // 2^20: |n| < 2^20
EB_EXACT_DOUBLE(cos_min_square, 1.4551915228366852e-11, 0x3db0000000000000);  // 2^-36 = (2^-18)^2
EB_EXACT_DOUBLE(cos_pio2_1, 1.5707963267341256, 0x3ff921fb54400000);          // P1: 31 bits
EB_EXACT_DOUBLE(cos_pio2_2, 6.077105485502443e-11, 0x3dd0b46200000000);  // P2: 20 bits, a multiple of 2^-53 below 2^-33
EB_EXACT_DOUBLE(cos_pio2_3, -4.9789962502207207e-17, 0xbc8cb3b399d00000);  // P3: 33 bits, |P3| < 2^-54
EB_EXACT_DOUBLE(cos_pio2_4, -2.940788670387328e-27, 0xba6d1fc8f8cbb5bf);   // P4: the tail, |P4| < 2^-88
EB_EXACT_DOUBLE(cos_pio2_hi, 1.5707963267948966, 0x3ff921fb54442d18);      // pi/2 rounded
EB_EXACT_DOUBLE(cos_pio2_lo, 6.123233995736766e-17, 0x3c91a62633145c07);   // pi/2 - hi

// cos(r) - (1 - r^2/2) ~ z^2 (C1 + C2 z + ... + C6 z^5), z = r^2: minimax
// on |r| <= 0.7854, error below 2^-64.1 absolute.
EB_EXACT_DOUBLE(cos_c1, 0.0416666666666666, 0x3fa555555555554c);
EB_EXACT_DOUBLE(cos_c2, -0.001388888888887457, 0xbf56c16c16c1524b);
EB_EXACT_DOUBLE(cos_c3, 2.4801587289756918e-05, 0x3efa01a019cc5899);
EB_EXACT_DOUBLE(cos_c4, -2.75573144289412e-07, 0xbe927e4f817bd8df);
EB_EXACT_DOUBLE(cos_c5, 2.0875733246419804e-09, 0x3e21ee9f4e4d8c15);
EB_EXACT_DOUBLE(cos_c6, -1.1360141441218023e-11, 0xbda8fb30eb9d553a);

// sin(r) - r ~ r^3 (S1 + S2 z + ... + S6 z^5): minimax on |r| <= 0.7854,
// error below 2^-57.9 relative.
EB_EXACT_DOUBLE(sin_s1, -0.1666666666666663, 0xbfc5555555555548);
EB_EXACT_DOUBLE(sin_s2, 0.00833333333332184, 0x3f8111111110f730);
EB_EXACT_DOUBLE(sin_s3, -0.00019841269829358528, 0xbf2a01a019be9217);
EB_EXACT_DOUBLE(sin_s4, 2.7557313538513294e-06, 0x3ec71de35552b44e);
EB_EXACT_DOUBLE(sin_s5, -2.5050734389011536e-08, 0xbe5ae5e4b83d2485);
EB_EXACT_DOUBLE(sin_s6, 1.5895433268516432e-10, 0x3de5d8b558ce6a97);

// The twelve coefficients, each repeated in a row of eight doubles (as
// many as the widest vector holds), for the vector forms
// (coefficient_rows.cpp).
enum coefficient_row {
    row_c1,
    row_c2,
    row_c3,
    row_c4,
    row_c5,
    row_c6,
    row_s1,
    row_s2,
    row_s3,
    row_s4,
    row_s5,
    row_s6,
    coefficient_row_count
};
extern const double coefficient_rows[coefficient_row_count][8];

// Bits of 2/pi after the binary point, 32 to a word, most significant first.
constexpr int two_over_pi_words = 40;
extern const uint32_t two_over_pi_bits[two_over_pi_words];

// Payne-Hanek reduction of a finite ax >= 0.5 (cosine_large.cpp):
// ax = n*pi/2 + (hi + lo), n mod 4 in quadrant, hi + lo within about
// 2^-100 relative of the exact remainder.
struct reduced_arg {
    double hi;
    double lo;
    uint32_t quadrant;
};
reduced_arg reduce_large(double ax);

// cos(x) where the medium branch does not hold (the large branch,
// cosine_large.cpp): Payne-Hanek for finite x, NaN for NaN and +-infinity.
double cos_large(double x);

}  // namespace eb

#endif
