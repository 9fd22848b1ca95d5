// cosine_lanes.h - the steps of the cosine kernel (cosine_parts.h), written
// once for a lane type V: a double, or a vector of 2, 4 or 8 doubles
// (__m128d, __m256d, __m512d, on which GCC and Clang define +, -, * and the
// bitwise operators lane by lane, with a scalar operand standing for every
// lane).  Every lane therefore goes through exactly the operations of the
// scalar form, in the same order, and gives its bits.  Only the choices
// (which polynomial, whether a lane takes the large branch) are written per
// instruction set, each set's in one block below: SSE2, AVX2, AVX-512F,
// WebAssembly SIMD128.
//
// Everything here has internal linkage: each file that includes it gets its
// own copy, compiled for that file's processor (the AVX2 and AVX-512 files
// are built with -mavx2 and -mavx512f), so no code for a wider processor can
// stand in for the baseline one at link time.
#ifndef EBBON_MATH_COSINE_LANES_H
#define EBBON_MATH_COSINE_LANES_H

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "math/cosine.h"
#include "math/cosine_parts.h"

#define EB_LANES_INLINE inline __attribute__((always_inline))

// A register pair passed between inline functions is no interface: the
// note that its calling convention differs by processor does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace eb {
namespace {

// ---- Every form: the lane types and the plain operations ----------------

// The unsigned 64-bit lane type that matches V: uint64_t for a double, a
// vector of as many unsigned 64-bit lanes for a vector.
template <int bytes>
struct u64_lanes {
    typedef unsigned long long type __attribute__((vector_size(bytes)));
};
template <>
struct u64_lanes<8> {
    typedef uint64_t type;
};
template <class V>
using lane_bits = typename u64_lanes<static_cast<int>(sizeof(V))>::type;

template <class V>
constexpr int lane_count = static_cast<int>(sizeof(V) / sizeof(double));

// |x|: the sign bit cleared.
template <class V>
EB_LANES_INLINE V abs_lanes(V x) {
    using U = lane_bits<V>;
    return __builtin_bit_cast(V, __builtin_bit_cast(U, x) & 0x7fffffffffffffffULL);
}

// The choice between the two polynomials, lane by lane, without a branch.
// odd_mask(n) marks the lanes whose n is odd (n = the bits of the shifted
// product); then, per lane, where the mask is set / where it is not:
//   select(m, a, b)       a / b
//   mul_zero_odd(m, a, b) +0 / a*b
//   mul_odd(m, a, b, c)   a*b / c
//   add_odd(m, a, b, c)   a + b / c
// The plain forms below work on all-ones or all-zero lanes (register pairs
// and the SSE2 form); the AVX2 and AVX-512 blocks give their own, each one
// instruction.
template <class U>
EB_LANES_INLINE U odd_mask(U n) {
    return U{} - (n & 1u);
}
template <class M, class V>
EB_LANES_INLINE V select(M m, V a, V b) {
    using U = lane_bits<V>;
    return __builtin_bit_cast(V, (__builtin_bit_cast(U, a) & m) | (__builtin_bit_cast(U, b) & ~m));
}
template <class M, class V>
EB_LANES_INLINE V mul_zero_odd(M m, V a, V b) {
    using U = lane_bits<V>;
    return __builtin_bit_cast(V, __builtin_bit_cast(U, a * b) & ~m);
}
template <class M, class V>
EB_LANES_INLINE V mul_odd(M m, V a, V b, V c) {
    return select(m, a * b, c);
}
template <class M, class V>
EB_LANES_INLINE V add_odd(M m, V a, V b, V c) {
    return select(m, a + b, c);
}

// The integer nearest y (ties to even) for |y| < 2^51, given
// shifted = y + 1.5*2^52: shifted - 1.5*2^52, or the same value from the
// processor's rounding instruction where it has one (one step sooner).
template <class V>
EB_LANES_INLINE V nearest_integer(V, V shifted) {
    return shifted - cos_round_shift;
}

// Per lane, whether the medium branch holds: |x| < 2^20 (the range, where
// |n| < 2^20 keeps n*P1 exact) and z = hi^2 >= 2^-36, i.e. |hi| >= 2^-18
// (the remainder, where |n|*2^-106 is below 2^-68 of it; no double below
// 2^20 comes closer to a multiple of pi/2 than 2^-60.9, see
// tests/math/cos_worst_cases.txt), both false for NaN.  A bool for a double, a mask register for AVX-512, otherwise a
// vector of all-ones or all-zero lanes (GCC's vector comparisons).
EB_LANES_INLINE bool medium_mask(double x, double z) {
    return (abs_lanes(x) < cos_medium_limit) & (z >= cos_min_square);
}
template <class V>
EB_LANES_INLINE auto medium_mask(V x, V z) {
    return (abs_lanes(x) < cos_medium_limit) & (z >= cos_min_square);
}

// Per lane, whether the remainder is far enough from zero for the medium
// branch (z = hi^2 >= 2^-36), in the same kinds of mask.
template <class V>
EB_LANES_INLINE auto remainder_mask(V z) {
    return z >= cos_min_square;
}

// True when the mask holds in every lane.
EB_LANES_INLINE bool all_lanes(bool m) { return m; }

// Bit i set when lane i of n is odd (n = the bits of the shifted product).
EB_LANES_INLINE unsigned odd_lanes(uint64_t n) { return static_cast<unsigned>(n & 1u); }

// ---- SSE2 ----------------------------------------------------------------
#if defined(__SSE2__)
// The lanes of the SSE2 form: on x86-64 two registers side by side (16
// registers leave room for two at a time, independent halves the processor
// overlaps), on 32-bit x86 one (8 registers).
#if defined(__x86_64__)
typedef __m256d sse2_lanes;
#else
typedef __m128d sse2_lanes;
#endif

// Bit i set when the sign bit of lane i is set.
EB_LANES_INLINE unsigned sign_mask(u64_lanes<16>::type u) {
    __m128d d;
    __builtin_memcpy(&d, &u, sizeof d);
    return static_cast<unsigned>(_mm_movemask_pd(d));
}
#endif

// ---- AVX2 ----------------------------------------------------------------
#if defined(__AVX2__)
// The mask is n's parity in the sign bit, which is all that blendv reads.
EB_LANES_INLINE __m256d odd_mask(u64_lanes<32>::type n) {
    return _mm256_castsi256_pd(_mm256_slli_epi64(reinterpret_cast<__m256i>(n), 63));
}
EB_LANES_INLINE __m256d select(__m256d m, __m256d a, __m256d b) { return _mm256_blendv_pd(b, a, m); }
EB_LANES_INLINE __m256d mul_zero_odd(__m256d m, __m256d a, __m256d b) { return _mm256_blendv_pd(a * b, __m256d{}, m); }
EB_LANES_INLINE __m256d mul_odd(__m256d m, __m256d a, __m256d b, __m256d c) { return _mm256_blendv_pd(c, a * b, m); }
EB_LANES_INLINE __m256d add_odd(__m256d m, __m256d a, __m256d b, __m256d c) { return _mm256_blendv_pd(c, a + b, m); }

EB_LANES_INLINE __m256d nearest_integer(__m256d y, __m256d) {
    return _mm256_round_pd(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

EB_LANES_INLINE unsigned sign_mask(u64_lanes<32>::type u) {
    __m256d d;
    __builtin_memcpy(&d, &u, sizeof d);
    return static_cast<unsigned>(_mm256_movemask_pd(d));
}
#endif

// ---- AVX-512F ------------------------------------------------------------
#if defined(__AVX512F__)
// The mask is a mask register; the products and sums are masked
// instructions (the other lanes pass c through, or are set to zero).
EB_LANES_INLINE __mmask8 odd_mask(u64_lanes<64>::type n) {
    return _mm512_test_epi64_mask(reinterpret_cast<__m512i>(n), _mm512_set1_epi64(1));
}
EB_LANES_INLINE __m512d select(__mmask8 m, __m512d a, __m512d b) { return _mm512_mask_blend_pd(m, b, a); }
EB_LANES_INLINE __m512d mul_zero_odd(__mmask8 m, __m512d a, __m512d b) {
    return _mm512_maskz_mul_pd(static_cast<__mmask8>(~m), a, b);
}
EB_LANES_INLINE __m512d mul_odd(__mmask8 m, __m512d a, __m512d b, __m512d c) { return _mm512_mask_mul_pd(c, m, a, b); }
EB_LANES_INLINE __m512d add_odd(__mmask8 m, __m512d a, __m512d b, __m512d c) { return _mm512_mask_add_pd(c, m, a, b); }

EB_LANES_INLINE __m512d nearest_integer(__m512d y, __m512d) {
    // All lanes written (the masked form: the plain one leaves GCC 12
    // warning about its undefined pass-through operand).
    return _mm512_mask_roundscale_pd(y, 0xff, y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

EB_LANES_INLINE __mmask8 medium_mask(__m512d x, __m512d z) {
    const __mmask8 in_range = _mm512_cmp_pd_mask(abs_lanes(x), _mm512_set1_pd(cos_medium_limit), _CMP_LT_OQ);
    return _mm512_mask_cmp_pd_mask(in_range, z, _mm512_set1_pd(cos_min_square), _CMP_GE_OQ);
}

EB_LANES_INLINE __mmask8 remainder_mask(__m512d z) {
    return _mm512_cmp_pd_mask(z, _mm512_set1_pd(cos_min_square), _CMP_GE_OQ);
}

EB_LANES_INLINE bool all_lanes(__mmask8 m) { return m == 0xff; }

EB_LANES_INLINE unsigned odd_lanes(u64_lanes<64>::type n) { return odd_mask(n); }

#endif

// ---- WebAssembly SIMD128 -------------------------------------------------
#if defined(__wasm_simd128__)
// The lanes of the SIMD128 form: two 128-bit registers of 2 doubles side by
// side, as SSE2 on x86-64.  The operations are the plain ones above: f64x2 add, subtract, multiply and
// compare, and the bitwise selects; never a relaxed or fused instruction.
typedef double simd128_lanes __attribute__((vector_size(32)));

// Bit i set when the sign bit of lane i is set.
EB_LANES_INLINE unsigned sign_mask(u64_lanes<16>::type u) {
    return static_cast<unsigned>(wasm_i64x2_bitmask(__builtin_bit_cast(v128_t, u)));
}
#endif

// ---- Every vector form, through the blocks above --------------------------

// Bit i set when the sign bit of lane i of u is set: one instruction where
// the form has one for u's width, otherwise half by half.
template <class U>
EB_LANES_INLINE unsigned sign_bits(U u) {
    if constexpr (requires { sign_mask(u); }) {
        return sign_mask(u);
    } else {
        typename u64_lanes<static_cast<int>(sizeof(U) / 2)>::type h[2];
        __builtin_memcpy(h, &u, sizeof u);
        return sign_bits(h[0]) | (sign_bits(h[1]) << (sizeof(U) / 16));
    }
}

// True when the mask (all-ones or all-zero lanes) holds in every lane.
template <class M>
EB_LANES_INLINE bool all_lanes(M m) {
    return sign_bits(__builtin_bit_cast(typename u64_lanes<static_cast<int>(sizeof(M))>::type, m)) ==
           (1u << (sizeof(M) / 8)) - 1u;
}

// Bit i set when lane i of n is odd: the parity moved into the sign bit.
template <class U>
EB_LANES_INLINE unsigned odd_lanes(U n) {
    return sign_bits(n << 63);
}

// ---- The kernel, for every lane type ---------------------------------------

// A polynomial coefficient for lane type V: the constant itself for a
// double; for a vector, its row of coefficient_rows, so that the
// multiplications and additions take it straight from memory (a compiler
// that sees the value rebuilds it in a register, one more instruction, at
// nearly every use in the synthesis loop).  The same value either way.
template <class V>
EB_LANES_INLINE V coefficient(double value, coefficient_row row) {
    if constexpr (lane_count<V> == 1) {
        return value;
    } else {
        V v;
        __builtin_memcpy(&v, coefficient_rows[row], sizeof v);
        return v;
    }
}

// cos(n*pi/2 + (hi + lo)), |hi + lo| <= 0.7854, z = hi^2, from the low bits
// of n: cos(r), -sin(r), -cos(r), sin(r) for n mod 4 = 0, 1, 2, 3.  The
// sums are grouped so that few steps lie between z and the result: what
// does not depend on the polynomial is formed beside it.  The sign: bit 1
// of n + 1, which is bit 1 of n for even n and its complement for odd n.
template <class V>
EB_LANES_INLINE V cos_reduced(V hi, V lo, V z, lane_bits<V> n) {
    using U = lane_bits<V>;
    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V hz = 0.5 * z;
    const V w = 1.0 - hz;
    const V c1 = coefficient<V>(cos_c1, row_c1), c2 = coefficient<V>(cos_c2, row_c2);
    const V c3 = coefficient<V>(cos_c3, row_c3), c4 = coefficient<V>(cos_c4, row_c4);
    const V c5 = coefficient<V>(cos_c5, row_c5), c6 = coefficient<V>(cos_c6, row_c6);
    const V s1 = coefficient<V>(sin_s1, row_s1), s2 = coefficient<V>(sin_s2, row_s2);
    const V s3 = coefficient<V>(sin_s3, row_s3), s4 = coefficient<V>(sin_s4, row_s4);
    const V s5 = coefficient<V>(sin_s5, row_s5), s6 = coefficient<V>(sin_s6, row_s6);
    // cos(hi + lo) = w + (z^2 P(z) + (((1 - w) - z/2) - hi*lo)), w = 1 - z/2,
    // P in Estrin's scheme: ((C1 + z C2) + z^2 (C3 + z C4)) + z^4 (C5 + z C6).
    // (1 - w) - z/2 is w's rounding error, exactly; P's error on
    // |r| <= 0.7854 is below 2^-64.1 absolute.  z's rounding moves w by up
    // to 0.25 ulp of the result, the small terms' rounding (their sum is
    // below 0.02) by a few hundredths more; the final addition 0.5 ulp.
    const auto cos_poly = [&]() __attribute__((always_inline)) {
        const V pc = ((c1 + z * c2) + z2 * (c3 + z * c4)) + z4 * (c5 + z * c6);
        return w + (z2 * pc + (((1.0 - w) - hz) - hi * lo));
    };
    // sin(hi + lo) = hi + ((v S1 + lo (1 - z/2)) + (v z) Q(z)), v = hi^3,
    // Q = ((S2 + z S3) + z^2 (S4 + z S5)) + z^4 S6.  The polynomial's error
    // on |r| <= 0.7854 is below 2^-57.9 of sin(r) - r.  The small terms
    // (below |hi|/6 together, z's rounding among them) round by about 0.3
    // ulp of the result; the final addition 0.5 ulp.
    const auto sin_poly = [&]() __attribute__((always_inline)) {
        const V v = z * hi;
        const V ps = ((s2 + z * s3) + z2 * (s4 + z * s5)) + z4 * s6;
        return hi + ((v * s1 + lo * w) + (v * z) * ps);
    };
    // Both in one pass, each lane the one its parity asks for, without a
    // branch: Q is P with C1, ..., C6 replaced by S2, ..., S6, 0 (z4 (S6 +
    // z*0) is exactly z4 S6: z*0 is +0 for z >= 0, and S6 + 0 is S6), so one
    // tree gives either, each lane taking its coefficients by parity.  The
    // rest is lead + (m P + t), with lead, m, t = w, z^2 and the small
    // cosine terms for even n, and hi, v z, v S1 + lo (1 - z/2) for odd n
    // (a sum of two doubles is the same in either order).
    const auto both_polys = [&]() __attribute__((always_inline)) {
        const auto odd = odd_mask(n);
        const V a1 = select(odd, s2, c1), a2 = select(odd, s3, c2);
        const V a3 = select(odd, s4, c3), a4 = select(odd, s5, c4);
        const V a5 = select(odd, s6, c5);
        const V za6 = mul_zero_odd(odd, z, c6);
        const V p = ((a1 + z * a2) + z2 * (a3 + z * a4)) + z4 * (a5 + za6);
        const V v = z * hi;
        const V m = mul_odd(odd, v, z, z2);
        const V t = add_odd(odd, v * s1, lo * w, ((1.0 - w) - hz) - hi * lo);
        return select(odd, hi, w) + (m * p + t);
    };
    // Along one constituent's day neighbouring arguments mostly share their
    // quadrant, and long runs share their parity: then one polynomial
    // serves, and the branch is predicted.
    V r;
    if constexpr (lane_count<V> == 1) {
        r = (n & 1u) == 0 ? cos_poly() : sin_poly();
    } else {
        const unsigned odd = odd_lanes(n);
        if (odd == 0) {
            r = cos_poly();
        } else if (odd == (1u << lane_count<V>)-1u) {
            r = sin_poly();
        } else {
            r = both_polys();
        }
    }
    return __builtin_bit_cast(V, __builtin_bit_cast(U, r) ^ (((n + 1u) & 2u) << 62));
}

// Lanes where the medium branch does not hold, done again one by one.
[[maybe_unused]] __attribute__((noinline)) void cos_large_lanes(const double* x, double* y, int lanes) {
    for (int i = 0; i < lanes; ++i) {
        y[i] = cos_kernel(x[i]);
    }
}

// The medium branch of the reduction (cosine_parts.h, step 2) of every
// lane: x = n*pi/2 + (hi + lo), z = hi^2, n the bits of the shifted product
// (n mod 4 in the low bits, also for negative n).  Every step is odd in x
// (IEEE rounding is symmetric), so -x gives -hi, -lo, the same z and the
// same cosine.  The result is valid where medium_mask holds; each line
// carries what bounds it.
template <class V>
struct medium_reduction {
    V hi, lo, z;
    lane_bits<V> n;
};

template <class V>
EB_LANES_INLINE medium_reduction<V> reduce_medium(V x) {
    const V y = x * cos_two_over_pi;
    // n in the low mantissa bits of y + 1.5*2^52; |n| < 2^20 for |x| < 2^20.
    const V shifted = y + cos_round_shift;
    const V fn = nearest_integer(y, shifted);
    // n*P1 exact: at most 20 + 31 bits.  a exact (Sterbenz): n*P1 is within
    // a factor 2 of x once n != 0.
    const V a = x - fn * cos_pio2_1;
    // n*P2 exact (20 + 20 bits, a multiple of 2^-53); s exact: a and n*P2
    // are whole multiples of 2^-53 (ulp(x) >= 2^-53 once n != 0), |s| < 1.
    const V s = a - fn * cos_pio2_2;
    // n*P3 exact (20 + 33 bits); n*P4 and the sum round by at most
    // |n|*2^-107 (|P3| < 2^-54).
    const V q = fn * cos_pio2_3 + fn * cos_pio2_4;
    // Fast two-sum, exact (|s| >= |q|).  The remainder's bound:
    // |hi + lo - (x - n*pi/2)| < |n|*2^-106, below 2^-68 relative where the
    // branch is taken (|n| < 2^20, |hi| >= 2^-18) and below 2^-76 for the
    // synthesis (|x| < 4096); tests/math/cosine_accuracy_test.cpp measures
    // both.
    const V hi = s - q;
    const V lo = (s - hi) - q;
    return {hi, lo, hi * hi, __builtin_bit_cast(lane_bits<V>, shifted)};
}

// cos of every lane by the scalar kernel, one lane at a time.
template <class V>
EB_LANES_INLINE V cos_each_lane(V x) {
    double xs[lane_count<V>], ys[lane_count<V>];
    __builtin_memcpy(xs, &x, sizeof x);
    cos_large_lanes(xs, ys, lane_count<V>);
    V v;
    __builtin_memcpy(&v, ys, sizeof v);
    return v;
}

// cos of every lane, lanes where the medium branch does not hold done
// again by the large branch (cos_large; through cos_kernel for vectors).
template <class V>
EB_LANES_INLINE V cos_lanes(V x) {
    const medium_reduction<V> r = reduce_medium(x);
    const V y = cos_reduced(r.hi, r.lo, r.z, r.n);
    if (!all_lanes(medium_mask(x, r.z))) [[unlikely]] {
        if constexpr (lane_count < V >> 1) {
            return cos_each_lane(x);
        } else {
            return cos_large(x);
        }
    }
    return y;
}

// y[i] = cos(x[i]) for i < n, lanes of V at a time, the rest one by one.
template <class V>
void cos_array_lanes(const double* x, double* y, int n) {
    int i = 0;
    for (; i + lane_count<V> <= n; i += lane_count<V>) {
        V v;
        __builtin_memcpy(&v, x + i, sizeof v);
        v = cos_lanes(v);
        __builtin_memcpy(y + i, &v, sizeof v);
    }
    for (; i < n; ++i) {
        y[i] = cos_kernel(x[i]);
    }
}

}  // namespace
}  // namespace eb

#endif
