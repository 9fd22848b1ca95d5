// cosine_lanes.h - the steps of the cosine kernel (cosine_parts.h), written
// once for a lane type V: a double, or a vector of 2, 4 or 8 doubles
// (__m128d, __m256d, __m512d, on which GCC and Clang define +, -, *, the
// bitwise operators, comparisons and ?: lane by lane, with a double operand
// standing for every lane).  Every lane therefore goes through exactly the
// operations of the scalar form, in the same order, and gives its bits.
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

#include "math/cosine.h"
#include "math/cosine_parts.h"

#define EB_LANES_INLINE inline __attribute__((always_inline))

namespace eb {
namespace {

#if defined(__SSE2__)
typedef unsigned long long u64x2 __attribute__((vector_size(16)));
#endif
#if defined(__AVX__)
typedef unsigned long long u64x4 __attribute__((vector_size(32)));
#endif
#if defined(__AVX512F__)
typedef unsigned long long u64x8 __attribute__((vector_size(64)));
#endif

// The unsigned 64-bit lane type that matches V (only used in decltype).
inline uint64_t bits_type(double) { return 0; }
#if defined(__SSE2__)
inline u64x2 bits_type(__m128d) { return u64x2{}; }
#endif
#if defined(__AVX__)
inline u64x4 bits_type(__m256d) { return u64x4{}; }
#endif
#if defined(__AVX512F__)
inline u64x8 bits_type(__m512d) { return u64x8{}; }
#endif
template <class V>
using lane_bits = decltype(bits_type(V()));

template <class V>
constexpr int lane_count = static_cast<int>(sizeof(V) / sizeof(double));

// True when every lane of ax is below 2^20 (false for NaN lanes).
EB_LANES_INLINE bool all_medium(double ax) { return ax < cos_medium_limit; }
#if defined(__SSE2__)
EB_LANES_INLINE bool all_medium(__m128d ax) {
    return _mm_movemask_pd(_mm_cmplt_pd(ax, _mm_set1_pd(cos_medium_limit))) == 0x3;
}
#endif
#if defined(__AVX__)
EB_LANES_INLINE bool all_medium(__m256d ax) {
    return _mm256_movemask_pd(_mm256_cmp_pd(ax, _mm256_set1_pd(cos_medium_limit), _CMP_LT_OQ)) ==
           0xf;
}
#endif
#if defined(__AVX512F__)
EB_LANES_INLINE bool all_medium(__m512d ax) {
    return _mm512_cmp_pd_mask(ax, _mm512_set1_pd(cos_medium_limit), _CMP_LT_OQ) == 0xff;
}
#endif

// |x|: the sign bit cleared.
template <class V>
EB_LANES_INLINE V abs_lanes(V x) {
    using U = lane_bits<V>;
    return __builtin_bit_cast(V, __builtin_bit_cast(U, x) & 0x7fffffffffffffffULL);
}

// Medium reduction, 0 <= ax < 2^20: ax = n*pi/2 + (hi + lo).  Returns the
// bits of ax*(2/pi) + 1.5*2^52, whose two lowest are n mod 4.
template <class V>
EB_LANES_INLINE lane_bits<V> reduce_medium(V ax, V& hi, V& lo) {
    const V shifted = ax * cos_two_over_pi + cos_round_shift;
    const V fn = shifted - cos_round_shift;
    const V a = ax - fn * cos_pio2_1;
    const V b = fn * cos_pio2_2;
    const V c = fn * cos_pio2_3;
    const V d = fn * cos_pio2_4;
    // s + e1 = a - b exactly.
    const V s = a - b;
    const V sb = s - a;
    const V e1 = (a - (s - sb)) - (b + sb);
    // t + e2 = s - c exactly.
    const V t = s - c;
    const V tb = t - s;
    const V e2 = (s - (t - tb)) - (c + tb);
    const V tail = (e1 + e2) - d;
    hi = t + tail;
    lo = (t - hi) + tail;
    return __builtin_bit_cast(lane_bits<V>, shifted);
}

// cos(n*pi/2 + (hi + lo)), |hi + lo| <= 0.7854, from the low bits of n:
// cos(r), -sin(r), -cos(r), sin(r) for n mod 4 = 0, 1, 2, 3.  Both
// polynomials are evaluated and each lane takes its own.
template <class V>
EB_LANES_INLINE V cos_reduced(V hi, V lo, lane_bits<V> n) {
    using U = lane_bits<V>;
    const V z = hi * hi;
    const V hz = 0.5 * z;
    // cos(hi + lo) = w + ((1 - w) - z/2) + (z^2 P(z) - hi*lo), w = 1 - z/2.
    const V pc =
        cos_c1 + z * (cos_c2 + z * (cos_c3 + z * (cos_c4 + z * (cos_c5 + z * cos_c6))));
    const V w = 1.0 - hz;
    const V cv = w + (((1.0 - w) - hz) + (z * (z * pc) - hi * lo));
    // sin(hi + lo) = hi + (v S1 + (v z Q(z) + lo (1 - z/2))), v = hi^3.
    const V v = z * hi;
    const V ps = sin_s2 + z * (sin_s3 + z * (sin_s4 + z * (sin_s5 + z * sin_s6)));
    const V sv = hi + (v * sin_s1 + (v * (z * ps) + lo * (1.0 - hz)));
    const V picked = ((n & 1u) != 0) ? sv : cv;
    const U flip = ((n + 1u) & 2u) << 62;
    return __builtin_bit_cast(V, __builtin_bit_cast(U, picked) ^ flip);
}

// cos of every lane; lanes with |x| >= 2^20, infinities and NaNs are done
// again by cos_kernel() (large reduction or NaN).
template <class V>
EB_LANES_INLINE V cos_lanes(V x) {
    const V ax = abs_lanes(x);
    V hi, lo;
    const lane_bits<V> n = reduce_medium(ax, hi, lo);
    V y = cos_reduced(hi, lo, n);
    if constexpr (lane_count<V> > 1) {
        if (!all_medium(ax)) [[unlikely]] {
            for (int i = 0; i < lane_count<V>; ++i) {
                if (!(ax[i] < cos_medium_limit)) {
                    y[i] = cos_kernel(x[i]);
                }
            }
        }
    } else if (!all_medium(ax)) {
        y = cos_kernel(x);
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
