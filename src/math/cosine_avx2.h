// cosine_avx2.h - the cosine kernel on four lanes (AVX2), for x86 builds.
//
// The same steps as cosine_sse2.h, lane for lane, in 256-bit registers.  The
// functions carry a target attribute, so the file that includes this header
// is compiled for the baseline processor and the code here runs only after
// the caller has checked for AVX2 (cos_path_available).  The attribute does
// not enable FMA, and the build forbids contraction anyway.
#ifndef EBBON_MATH_COSINE_AVX2_H
#define EBBON_MATH_COSINE_AVX2_H

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define EBBON_HAVE_AVX2_COSINE 1

#include <immintrin.h>

#include "math/cosine.h"
#include "math/cosine_parts.h"

#define EB_TARGET_AVX2 __attribute__((target("avx2")))

namespace eb {

// Recomputes with cos_kernel() the lanes whose bit is set in `redo`.
EB_TARGET_AVX2 inline __m256d cos_avx2_redo(__m256d x, __m256d y, int redo) {
    alignas(32) double xs[4];
    alignas(32) double ys[4];
    _mm256_store_pd(xs, x);
    _mm256_store_pd(ys, y);
    for (int i = 0; i < 4; ++i) {
        if (redo & (1 << i)) {
            ys[i] = cos_kernel(xs[i]);
        }
    }
    return _mm256_load_pd(ys);
}

EB_TARGET_AVX2 inline __m256d cos_avx2(__m256d x) {
    const __m256d sign = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ULL)));
    const __m256d ax = _mm256_andnot_pd(sign, x);

    // Reduction (reduce_medium).
    const __m256d shift = _mm256_set1_pd(cos_round_shift);
    const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(ax, _mm256_set1_pd(cos_two_over_pi)), shift);
    const __m256d fn = _mm256_sub_pd(shifted, shift);
    const __m256d a = _mm256_sub_pd(ax, _mm256_mul_pd(fn, _mm256_set1_pd(cos_pio2_1)));
    const __m256d b = _mm256_mul_pd(fn, _mm256_set1_pd(cos_pio2_2));
    const __m256d c = _mm256_mul_pd(fn, _mm256_set1_pd(cos_pio2_3));
    const __m256d d = _mm256_mul_pd(fn, _mm256_set1_pd(cos_pio2_4));
    const __m256d s = _mm256_sub_pd(a, b);
    const __m256d sb = _mm256_sub_pd(s, a);
    const __m256d e1 = _mm256_sub_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, sb)), _mm256_add_pd(b, sb));
    const __m256d t = _mm256_sub_pd(s, c);
    const __m256d tb = _mm256_sub_pd(t, s);
    const __m256d e2 = _mm256_sub_pd(_mm256_sub_pd(s, _mm256_sub_pd(t, tb)), _mm256_add_pd(c, tb));
    const __m256d tail = _mm256_sub_pd(_mm256_add_pd(e1, e2), d);
    const __m256d hi = _mm256_add_pd(t, tail);
    const __m256d lo = _mm256_add_pd(_mm256_sub_pd(t, hi), tail);

    // Both polynomials (cos_poly, sin_poly).
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d z = _mm256_mul_pd(hi, hi);
    const __m256d hz = _mm256_mul_pd(_mm256_set1_pd(0.5), z);
    __m256d pc = _mm256_add_pd(_mm256_set1_pd(cos_c5), _mm256_mul_pd(z, _mm256_set1_pd(cos_c6)));
    pc = _mm256_add_pd(_mm256_set1_pd(cos_c4), _mm256_mul_pd(z, pc));
    pc = _mm256_add_pd(_mm256_set1_pd(cos_c3), _mm256_mul_pd(z, pc));
    pc = _mm256_add_pd(_mm256_set1_pd(cos_c2), _mm256_mul_pd(z, pc));
    pc = _mm256_add_pd(_mm256_set1_pd(cos_c1), _mm256_mul_pd(z, pc));
    const __m256d w = _mm256_sub_pd(one, hz);
    const __m256d cv = _mm256_add_pd(
        w, _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(one, w), hz),
                      _mm256_sub_pd(_mm256_mul_pd(z, _mm256_mul_pd(z, pc)), _mm256_mul_pd(hi, lo))));
    const __m256d v = _mm256_mul_pd(z, hi);
    __m256d ps = _mm256_add_pd(_mm256_set1_pd(sin_s5), _mm256_mul_pd(z, _mm256_set1_pd(sin_s6)));
    ps = _mm256_add_pd(_mm256_set1_pd(sin_s4), _mm256_mul_pd(z, ps));
    ps = _mm256_add_pd(_mm256_set1_pd(sin_s3), _mm256_mul_pd(z, ps));
    ps = _mm256_add_pd(_mm256_set1_pd(sin_s2), _mm256_mul_pd(z, ps));
    const __m256d sv = _mm256_add_pd(
        hi, _mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(sin_s1)),
                       _mm256_add_pd(_mm256_mul_pd(v, _mm256_mul_pd(z, ps)),
                                  _mm256_mul_pd(lo, _mm256_sub_pd(one, hz)))));

    // Quadrant n mod 4 from the low bits of `shifted` (cos_from_reduced):
    // odd n takes the sine; n = 1, 2 mod 4 negates.
    const __m256i n = _mm256_castpd_si256(shifted);
    const __m256d odd = _mm256_castsi256_pd(_mm256_slli_epi64(n, 63));  // sign bit
    const __m256d flip = _mm256_and_pd(
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(n, _mm256_set1_epi64x(1)), 62)), sign);
    const __m256d pick = _mm256_blendv_pd(cv, sv, odd);
    const __m256d y = _mm256_xor_pd(pick, flip);

    // Lanes outside the medium range (or NaN).
    const int redo = _mm256_movemask_pd(_mm256_cmp_pd(ax, _mm256_set1_pd(cos_medium_limit), _CMP_NLT_UQ));
    if (redo != 0) {
        return cos_avx2_redo(x, y, redo);
    }
    return y;
}

}  // namespace eb

#endif
#endif
