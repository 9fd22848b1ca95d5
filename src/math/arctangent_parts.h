// arctangent_parts.h - method, accuracy and constants of atan2_kernel.
//
// Method (arctangent.cpp), for y and x finite and nonzero; the sign of y is
// set on the result last, so a = min(|y|, |x|) and b = max(|y|, |x|):
//   1. t = a/b in [0, 1] as t_hi + t_lo: t_hi = a/b rounded, t_lo the
//      exact remainder a - t_hi*b (Dekker's product) times 1/b.  The
//      operands are first scaled by 2^-600 or 2^600 when b lies outside
//      [2^-512, 2^512], so that the products neither overflow nor
//      underflow.  t_hi < 2^-60 gives atan(t) = t_hi at once.
//   2. c = i/16, i the integer nearest 16*t_hi (0 .. 16).  For i >= 1,
//      atan(t) = atan(c) + atan(d), d = (t - c)/(1 + t*c), |d| <= 1/32,
//      d formed in double-double (t_hi - c is exact, the low part of the
//      quotient is the exact remainder times 1/(1 + t*c)); atan(c) = hi + lo
//      from a table.  For i = 0, d = t.
//   3. atan(d_hi + d_lo) ~ d_hi + (d_lo (1 - z) + d_hi z Q(z)), z = d_hi^2,
//      Q = Q0 + Q1 z + ... + Q4 z^4 (in Estrin's scheme) minimax for the
//      relative error on z <= 2^-10 (tools/math/atan_coefficients.py):
//      2^-70.6.
//   4. The angle K + s*atan(t), by the quadrant and by whether |y| > |x|:
//      |y| <= |x|: atan(t) for x > 0, pi - atan(t) for x < 0;
//      |y| >  |x|: pi/2 - atan(t) for x > 0, pi/2 + atan(t) for x < 0;
//      K = hi + lo, the leading sum exact (fast two-sum, |K| > |atan(t)|),
//      the small terms added to its error, the whole rounded once.  The
//      sign of x means its sign bit: x = -0 counts as negative.
//
// Accuracy: the double-double atan(t) is within 2^-62.5 relative (the
// rounding of d_hi z Q(z), at most |d| 2^-62.6, dominates); the final
// rounding adds 0.5 ulp.  So below 0.51 ulp for every pair of doubles, and
// correctly rounded unless the exact angle lies within about 2^-9 ulp of a
// midpoint.  Measured against MPFR by tests/math/arctangent_accuracy_test.cpp.
#ifndef EBBON_MATH_ARCTANGENT_PARTS_H
#define EBBON_MATH_ARCTANGENT_PARTS_H

#include "math/double_double.h"
#include "math/exact_double.h"

namespace eb {

// Q(z): atan(d) - d ~ d^3 Q(d^2).
EB_EXACT_DOUBLE(atan_q0, -0.3333333333333333, 0xbfd5555555555555);   // -0x1.5555555555555p-2
EB_EXACT_DOUBLE(atan_q1, 0.19999999999980564, 0x3fc9999999997e3f);   //  0x1.9999999997e3fp-3
EB_EXACT_DOUBLE(atan_q2, -0.14285714221070006, 0xbfc2492490e5c1d6);  // -0x1.2492490e5c1d6p-3
EB_EXACT_DOUBLE(atan_q3, 0.11111022131493954, 0x3fbc71b82ecc8a71);   //  0x1.c71b82ecc8a71p-4
EB_EXACT_DOUBLE(atan_q4, -0.09041177951621608, 0xbfb72539f431ffe3);  // -0x1.72539f431ffe3p-4

// Multiples of pi: hi rounded to nearest, lo = the rest rounded.
EB_EXACT_DOUBLE(atan_pi_hi, 3.141592653589793, 0x400921fb54442d18);        // 0x1.921fb54442d18p+1
EB_EXACT_DOUBLE(atan_pi_lo, 1.2246467991473532e-16, 0x3ca1a62633145c07);   // 0x1.1a62633145c07p-53
EB_EXACT_DOUBLE(atan_pio2_hi, 1.5707963267948966, 0x3ff921fb54442d18);     // 0x1.921fb54442d18p+0
EB_EXACT_DOUBLE(atan_pio2_lo, 6.123233995736766e-17, 0x3c91a62633145c07);  // 0x1.1a62633145c07p-54
EB_EXACT_DOUBLE(atan_pio4, 0.7853981633974483, 0x3fe921fb54442d18);        // 0x1.921fb54442d18p-1
EB_EXACT_DOUBLE(atan_3pio4, 2.356194490192345, 0x4002d97c7f3321d2);        // 0x1.2d97c7f3321d2p+1

// Scaling of the operands and the short cut for tiny ratios.
EB_EXACT_DOUBLE(atan_scale_limit, 1.3407807929942597e154, 0x5ff0000000000000);  // 2^512
EB_EXACT_DOUBLE(atan_scale_floor, 7.458340731200207e-155, 0x1ff0000000000000);  // 2^-512
EB_EXACT_DOUBLE(atan_scale_down, 2.409919865102884e-181, 0x1a70000000000000);   // 2^-600
EB_EXACT_DOUBLE(atan_scale_up, 4.149515568880993e180, 0x6570000000000000);      // 2^600
EB_EXACT_DOUBLE(atan_tiny_ratio, 8.673617379884035e-19, 0x3c30000000000000);    // 2^-60

// atan(i/16) = hi + lo for i = 1 .. 16 (row i - 1), hi rounded to nearest
// and lo the rest rounded: within 2^-106 relative.
constexpr double_pair atan_sixteenths[16] = {
    {0.06241880999595735, -1.5490756308295046e-18},  //  1: 0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60
    {0.12435499454676144, -3.1253241424539383e-18},  //  2: 0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59
    {0.18534794999569476, 4.180692268843079e-18},    //  3: 0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58
    {0.24497866312686414, 1.0698755618734451e-17},   //  4: 0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57
    {0.3028848683749714, -1.1010827903001369e-17},   //  5: 0x1.362773707ebccp-2, -0x1.963a544b672d8p-57
    {0.35877067027057225, -2.4623815582638635e-17},  //  6: 0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56
    {0.4124104415973873, -1.587652227770689e-17},    //  7: 0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56
    {0.4636476090008061, 2.2698777452961687e-17},    //  8: 0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56
    {0.5123894603107377, -2.5462781472855804e-17},   //  9: 0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56
    {0.5585993153435624, -5.4556305485916264e-18},   // 10: 0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58
    {0.6022873461349642, 2.950430737228402e-17},     // 11: 0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55
    {0.6435011087932844, 1.5834785051444286e-17},    // 12: 0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56
    {0.6823165548747481, 6.943223671560008e-18},     // 13: 0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57
    {0.7188299996216245, -2.1478388444456983e-17},   // 14: 0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56
    {0.7531512809621944, -2.4256934659182068e-17},   // 15: 0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56
    {0.7853981633974483, 3.061616997868383e-17},     // 16: 0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55
};

// The decimal entries above against their hexfloats.
constexpr double atan_sixteenths_hex[16][2] = {
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60}, {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},  {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57}, {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56}, {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56}, {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},  {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},  {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56}, {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
constexpr bool atan_sixteenths_match() {
    for (int i = 0; i < 16; ++i) {
        if (atan_sixteenths[i].hi != atan_sixteenths_hex[i][0] || atan_sixteenths[i].lo != atan_sixteenths_hex[i][1]) {
            return false;
        }
    }
    return true;
}
static_assert(atan_sixteenths_match(), "atan_sixteenths");

}  // namespace eb

#endif
