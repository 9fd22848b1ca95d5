// cosine_parts.h - constants and scalar steps of the cosine kernel, shared
// by the scalar form and, as the reference for every lane, the vector forms.
//
// Method
//   1. cos is even: work on ax = |x|.
//   2. Reduction by pi/2: ax = n*pi/2 + r, n an integer, |r| <= pi/4 (a few
//      ulps more when ax*2/pi rounds across a half-integer), r kept as an
//      unevaluated sum hi + lo of two doubles with |lo| <= ulp(hi)/2.
//      - ax < 2^20 (medium): n = nearest integer to ax*(2/pi), found by
//        adding and subtracting 1.5*2^52, whose low mantissa bits then hold
//        n.  pi/2 = P1 + P2 + P3 + P4, P1..P3 of at most 33 significant
//        bits, so n*P1, n*P2 and n*P3 are exact for n < 2^20, and ax - n*P1
//        is exact (Sterbenz).  The two further subtractions are done as
//        exact two-sums; their errors, less the rounded n*P4, form lo.  The
//        dropped part of pi/2 (below 2^-150) and the rounding of n*P4 add
//        less than 2^-130 absolute, against |r| > 2^-62 for every double.
//      - ax >= 2^20 (large, cosine_large.cpp): Payne-Hanek.  ax = m*2^q
//        with m a 53-bit integer; only the 192 bits of 2/pi that follow bit
//        q-2 of its binary expansion matter modulo 4, so m times that
//        window, in 32-bit integer pieces, gives n mod 4 and 190 fraction
//        bits; the fraction, turned into a double-double and multiplied by
//        pi/2 in double-double, gives r.  Works for every finite double.
//   3. cos(x) = cos(r), -sin(r), -cos(r), sin(r) for n mod 4 = 0, 1, 2, 3.
//      With z = hi^2:
//        cos(hi + lo) ~ 1 - z/2 + z^2 (C1 + C2 z + ... + C6 z^5) - hi*lo
//        sin(hi + lo) ~ hi + hi^3 (S1 + S2 z + ... + S6 z^5) + lo (1 - z/2)
//      where 1 - z/2 is formed as w plus its exact rounding error
//      ((1 - w) - z/2), and each result is its leading term plus the sum of
//      the small ones, added last.
//   The coefficients are minimax on |r| <= 0.7854 (tools/math/
//   cos_coefficients.py): polynomial error 2^-64.1 absolute for cos and
//   2^-57.9 relative for sin.
//
// Accuracy
//   Below 1 ulp for every double (the final addition contributes 0.5 ulp,
//   the rounding of z and the small terms up to about 0.25 ulp more).
//   Measured against MPFR on several million arguments by
//   tests/math/cosine_accuracy_test.cpp; README.md gives the figures.
//
// Same bits everywhere: only IEEE double +, -, * in the written order, so
// the build must keep -ffp-contract=off and SSE2 arithmetic (no x87, no
// FMA); the vector forms repeat exactly these steps lane by lane.
#ifndef EBBON_MATH_COSINE_PARTS_H
#define EBBON_MATH_COSINE_PARTS_H

#include <bit>
#include <cstdint>

namespace eb {

// Each constant is written in decimal (shortest form that converts back to
// the same double) and checked against its bit pattern.
#define EB_EXACT_DOUBLE(name, value, pattern)                              \
    constexpr double name = value;                                         \
    static_assert(std::bit_cast<uint64_t>(name) == pattern##ULL, #name)

// Reduction.
EB_EXACT_DOUBLE(cos_two_over_pi, 0.6366197723675814, 0x3fe45f306dc9c883);  // 2/pi
EB_EXACT_DOUBLE(cos_round_shift, 6755399441055744.0, 0x4338000000000000);  // 1.5 * 2^52
EB_EXACT_DOUBLE(cos_medium_limit, 1048576.0, 0x4130000000000000);         // 2^20
EB_EXACT_DOUBLE(cos_pio2_1, 1.5707963267341256, 0x3ff921fb54400000);      // 33 bits
EB_EXACT_DOUBLE(cos_pio2_2, 6.077100506303966e-11, 0x3dd0b4611a600000);   // 29 bits
EB_EXACT_DOUBLE(cos_pio2_3, 2.0222662487111665e-21, 0x3ba3198a2e000000);  // 24 bits
EB_EXACT_DOUBLE(cos_pio2_4, 8.4784276603689e-32, 0x397b839a252049c1);     // tail
EB_EXACT_DOUBLE(cos_pio2_hi, 1.5707963267948966, 0x3ff921fb54442d18);     // pi/2 rounded
EB_EXACT_DOUBLE(cos_pio2_lo, 6.123233995736766e-17, 0x3c91a62633145c07);  // pi/2 - hi

// cos(r) - (1 - r^2/2) ~ z^2 (C1 + C2 z + ... + C6 z^5), z = r^2.
EB_EXACT_DOUBLE(cos_c1, 0.0416666666666666, 0x3fa555555555554c);
EB_EXACT_DOUBLE(cos_c2, -0.001388888888887457, 0xbf56c16c16c1524b);
EB_EXACT_DOUBLE(cos_c3, 2.4801587289756918e-05, 0x3efa01a019cc5899);
EB_EXACT_DOUBLE(cos_c4, -2.75573144289412e-07, 0xbe927e4f817bd8df);
EB_EXACT_DOUBLE(cos_c5, 2.0875733246419804e-09, 0x3e21ee9f4e4d8c15);
EB_EXACT_DOUBLE(cos_c6, -1.1360141441218023e-11, 0xbda8fb30eb9d553a);

// sin(r) - r ~ r^3 (S1 + S2 z + ... + S6 z^5).
EB_EXACT_DOUBLE(sin_s1, -0.1666666666666663, 0xbfc5555555555548);
EB_EXACT_DOUBLE(sin_s2, 0.00833333333332184, 0x3f8111111110f730);
EB_EXACT_DOUBLE(sin_s3, -0.00019841269829358528, 0xbf2a01a019be9217);
EB_EXACT_DOUBLE(sin_s4, 2.7557313538513294e-06, 0x3ec71de35552b44e);
EB_EXACT_DOUBLE(sin_s5, -2.5050734389011536e-08, 0xbe5ae5e4b83d2485);
EB_EXACT_DOUBLE(sin_s6, 1.5895433268516432e-10, 0x3de5d8b558ce6a97);

#undef EB_EXACT_DOUBLE

// Bits of 2/pi after the binary point, 32 to a word, most significant first.
constexpr int two_over_pi_words = 40;
extern const uint32_t two_over_pi_bits[two_over_pi_words];

// A reduced argument: |x| = n*pi/2 + (hi + lo), quadrant = n mod 4.
struct reduced_arg {
    double hi;
    double lo;
    int32_t quadrant;
};

// Medium reduction for 0 <= ax < 2^20 (step 2 above).
inline reduced_arg reduce_medium(double ax) {
    const double shifted = ax * cos_two_over_pi + cos_round_shift;
    const double fn = shifted - cos_round_shift;
    const double a = ax - fn * cos_pio2_1;
    const double b = fn * cos_pio2_2;
    const double c = fn * cos_pio2_3;
    const double d = fn * cos_pio2_4;
    // s + e1 = a - b exactly.
    const double s = a - b;
    const double sb = s - a;
    const double e1 = (a - (s - sb)) - (b + sb);
    // t + e2 = s - c exactly.
    const double t = s - c;
    const double tb = t - s;
    const double e2 = (s - (t - tb)) - (c + tb);
    const double tail = (e1 + e2) - d;
    const double hi = t + tail;
    const double lo = (t - hi) + tail;
    const int32_t quadrant =
        static_cast<int32_t>(std::bit_cast<uint64_t>(shifted) & 3u);
    return {hi, lo, quadrant};
}

// Large reduction for 2^20 <= ax < infinity (cosine_large.cpp).
reduced_arg reduce_large(double ax);

// cos(hi + lo) for |hi + lo| <= 0.7854.
inline double cos_poly(double hi, double lo) {
    const double z = hi * hi;
    const double hz = 0.5 * z;
    const double p =
        cos_c1 + z * (cos_c2 + z * (cos_c3 + z * (cos_c4 + z * (cos_c5 + z * cos_c6))));
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * (z * p) - hi * lo));
}

// sin(hi + lo) for |hi + lo| <= 0.7854.
inline double sin_poly(double hi, double lo) {
    const double z = hi * hi;
    const double hz = 0.5 * z;
    const double v = z * hi;
    const double p = sin_s2 + z * (sin_s3 + z * (sin_s4 + z * (sin_s5 + z * sin_s6)));
    return hi + (v * sin_s1 + (v * (z * p) + lo * (1.0 - hz)));
}

// cos of n*pi/2 + (hi + lo) from the quadrant n mod 4.
inline double cos_from_reduced(reduced_arg r) {
    const double v = (r.quadrant & 1) ? sin_poly(r.hi, r.lo) : cos_poly(r.hi, r.lo);
    return ((r.quadrant + 1) & 2) ? -v : v;
}

// |x| by clearing the sign bit, as the vector forms do.
inline double abs_bits(double x) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & 0x7fffffffffffffffULL);
}

// The scalar kernel for |x| < 2^20; the rest goes to cos_kernel().
inline double cos_medium(double x) {
    return cos_from_reduced(reduce_medium(abs_bits(x)));
}

}  // namespace eb

#endif
