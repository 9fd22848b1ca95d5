// cosine_sse2.h - the cosine kernel on two lanes (SSE2), for x86 builds.
//
// Each lane repeats the steps of cos_medium() (cosine_parts.h) operation for
// operation, so a lane's result has the same bits as cos_kernel() of that
// lane.  Both polynomials are evaluated and the right one is picked per
// lane.  Lanes with |x| >= 2^20, infinities and NaNs are recomputed by
// cos_kernel().
#ifndef EBBON_MATH_COSINE_SSE2_H
#define EBBON_MATH_COSINE_SSE2_H

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define EBBON_HAVE_SSE2_COSINE 1

#include <emmintrin.h>

#include "math/cosine.h"
#include "math/cosine_parts.h"

namespace eb {

// Recomputes with cos_kernel() the lanes whose bit is set in `redo`.
inline __m128d cos_sse2_redo(__m128d x, __m128d y, int redo) {
    alignas(16) double xs[2];
    alignas(16) double ys[2];
    _mm_store_pd(xs, x);
    _mm_store_pd(ys, y);
    for (int i = 0; i < 2; ++i) {
        if (redo & (1 << i)) {
            ys[i] = cos_kernel(xs[i]);
        }
    }
    return _mm_load_pd(ys);
}

inline __m128d cos_sse2(__m128d x) {
    const __m128d sign = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(0x8000000000000000ULL)));
    const __m128d ax = _mm_andnot_pd(sign, x);

    // Reduction (reduce_medium).
    const __m128d shift = _mm_set1_pd(cos_round_shift);
    const __m128d shifted = _mm_add_pd(_mm_mul_pd(ax, _mm_set1_pd(cos_two_over_pi)), shift);
    const __m128d fn = _mm_sub_pd(shifted, shift);
    const __m128d a = _mm_sub_pd(ax, _mm_mul_pd(fn, _mm_set1_pd(cos_pio2_1)));
    const __m128d b = _mm_mul_pd(fn, _mm_set1_pd(cos_pio2_2));
    const __m128d c = _mm_mul_pd(fn, _mm_set1_pd(cos_pio2_3));
    const __m128d d = _mm_mul_pd(fn, _mm_set1_pd(cos_pio2_4));
    const __m128d s = _mm_sub_pd(a, b);
    const __m128d sb = _mm_sub_pd(s, a);
    const __m128d e1 = _mm_sub_pd(_mm_sub_pd(a, _mm_sub_pd(s, sb)), _mm_add_pd(b, sb));
    const __m128d t = _mm_sub_pd(s, c);
    const __m128d tb = _mm_sub_pd(t, s);
    const __m128d e2 = _mm_sub_pd(_mm_sub_pd(s, _mm_sub_pd(t, tb)), _mm_add_pd(c, tb));
    const __m128d tail = _mm_sub_pd(_mm_add_pd(e1, e2), d);
    const __m128d hi = _mm_add_pd(t, tail);
    const __m128d lo = _mm_add_pd(_mm_sub_pd(t, hi), tail);

    // Both polynomials (cos_poly, sin_poly).
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d z = _mm_mul_pd(hi, hi);
    const __m128d hz = _mm_mul_pd(_mm_set1_pd(0.5), z);
    __m128d pc = _mm_add_pd(_mm_set1_pd(cos_c5), _mm_mul_pd(z, _mm_set1_pd(cos_c6)));
    pc = _mm_add_pd(_mm_set1_pd(cos_c4), _mm_mul_pd(z, pc));
    pc = _mm_add_pd(_mm_set1_pd(cos_c3), _mm_mul_pd(z, pc));
    pc = _mm_add_pd(_mm_set1_pd(cos_c2), _mm_mul_pd(z, pc));
    pc = _mm_add_pd(_mm_set1_pd(cos_c1), _mm_mul_pd(z, pc));
    const __m128d w = _mm_sub_pd(one, hz);
    const __m128d cv = _mm_add_pd(
        w, _mm_add_pd(_mm_sub_pd(_mm_sub_pd(one, w), hz),
                      _mm_sub_pd(_mm_mul_pd(z, _mm_mul_pd(z, pc)), _mm_mul_pd(hi, lo))));
    const __m128d v = _mm_mul_pd(z, hi);
    __m128d ps = _mm_add_pd(_mm_set1_pd(sin_s5), _mm_mul_pd(z, _mm_set1_pd(sin_s6)));
    ps = _mm_add_pd(_mm_set1_pd(sin_s4), _mm_mul_pd(z, ps));
    ps = _mm_add_pd(_mm_set1_pd(sin_s3), _mm_mul_pd(z, ps));
    ps = _mm_add_pd(_mm_set1_pd(sin_s2), _mm_mul_pd(z, ps));
    const __m128d sv = _mm_add_pd(
        hi, _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(sin_s1)),
                       _mm_add_pd(_mm_mul_pd(v, _mm_mul_pd(z, ps)),
                                  _mm_mul_pd(lo, _mm_sub_pd(one, hz)))));

    // Quadrant n mod 4 from the low bits of `shifted` (cos_from_reduced):
    // odd n takes the sine; n = 1, 2 mod 4 negates.
    const __m128i n = _mm_castpd_si128(shifted);
    const __m128i odd_hi = _mm_srai_epi32(_mm_slli_epi64(n, 63), 31);
    const __m128d odd = _mm_castsi128_pd(_mm_shuffle_epi32(odd_hi, _MM_SHUFFLE(3, 3, 1, 1)));
    const __m128d flip = _mm_and_pd(
        _mm_castsi128_pd(_mm_slli_epi64(_mm_add_epi64(n, _mm_set1_epi64x(1)), 62)), sign);
    const __m128d pick = _mm_or_pd(_mm_and_pd(odd, sv), _mm_andnot_pd(odd, cv));
    const __m128d y = _mm_xor_pd(pick, flip);

    // Lanes outside the medium range (or NaN).
    const int redo = _mm_movemask_pd(_mm_cmpnlt_pd(ax, _mm_set1_pd(cos_medium_limit)));
    if (redo != 0) {
        return cos_sse2_redo(x, y, redo);
    }
    return y;
}

}  // namespace eb

#endif
#endif
