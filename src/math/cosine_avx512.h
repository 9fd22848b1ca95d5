// cosine_avx512.h - the cosine kernel on eight lanes (AVX-512F), for x86
// builds.
//
// The same steps as cosine_sse2.h, lane for lane, in 512-bit registers; lane
// selection uses mask registers.  As in cosine_avx2.h the functions carry a
// target attribute and run only after cos_path_available(cos_path_avx512).
// AVX-512F contains fused multiply-add instructions; the intrinsics used
// here are separate multiplies and adds, and the build forbids contraction.
#ifndef EBBON_MATH_COSINE_AVX512_H
#define EBBON_MATH_COSINE_AVX512_H

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define EBBON_HAVE_AVX512_COSINE 1

#include <immintrin.h>

#include "math/cosine.h"
#include "math/cosine_parts.h"

#define EB_TARGET_AVX512 __attribute__((target("avx512f")))

namespace eb {

// Recomputes with cos_kernel() the lanes whose bit is set in `redo`.
EB_TARGET_AVX512 inline __m512d cos_avx512_redo(__m512d x, __m512d y, unsigned redo) {
    alignas(64) double xs[8];
    alignas(64) double ys[8];
    _mm512_store_pd(xs, x);
    _mm512_store_pd(ys, y);
    for (int i = 0; i < 8; ++i) {
        if (redo & (1u << i)) {
            ys[i] = cos_kernel(xs[i]);
        }
    }
    return _mm512_load_pd(ys);
}

EB_TARGET_AVX512 inline __m512d cos_avx512(__m512d x) {
    const __m512i sign = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ULL));
    const __m512d ax = _mm512_castsi512_pd(_mm512_andnot_si512(sign, _mm512_castpd_si512(x)));

    // Reduction (reduce_medium).
    const __m512d shift = _mm512_set1_pd(cos_round_shift);
    const __m512d shifted = _mm512_add_pd(_mm512_mul_pd(ax, _mm512_set1_pd(cos_two_over_pi)), shift);
    const __m512d fn = _mm512_sub_pd(shifted, shift);
    const __m512d a = _mm512_sub_pd(ax, _mm512_mul_pd(fn, _mm512_set1_pd(cos_pio2_1)));
    const __m512d b = _mm512_mul_pd(fn, _mm512_set1_pd(cos_pio2_2));
    const __m512d c = _mm512_mul_pd(fn, _mm512_set1_pd(cos_pio2_3));
    const __m512d d = _mm512_mul_pd(fn, _mm512_set1_pd(cos_pio2_4));
    const __m512d s = _mm512_sub_pd(a, b);
    const __m512d sb = _mm512_sub_pd(s, a);
    const __m512d e1 = _mm512_sub_pd(_mm512_sub_pd(a, _mm512_sub_pd(s, sb)), _mm512_add_pd(b, sb));
    const __m512d t = _mm512_sub_pd(s, c);
    const __m512d tb = _mm512_sub_pd(t, s);
    const __m512d e2 = _mm512_sub_pd(_mm512_sub_pd(s, _mm512_sub_pd(t, tb)), _mm512_add_pd(c, tb));
    const __m512d tail = _mm512_sub_pd(_mm512_add_pd(e1, e2), d);
    const __m512d hi = _mm512_add_pd(t, tail);
    const __m512d lo = _mm512_add_pd(_mm512_sub_pd(t, hi), tail);

    // Both polynomials (cos_poly, sin_poly).
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d z = _mm512_mul_pd(hi, hi);
    const __m512d hz = _mm512_mul_pd(_mm512_set1_pd(0.5), z);
    __m512d pc = _mm512_add_pd(_mm512_set1_pd(cos_c5), _mm512_mul_pd(z, _mm512_set1_pd(cos_c6)));
    pc = _mm512_add_pd(_mm512_set1_pd(cos_c4), _mm512_mul_pd(z, pc));
    pc = _mm512_add_pd(_mm512_set1_pd(cos_c3), _mm512_mul_pd(z, pc));
    pc = _mm512_add_pd(_mm512_set1_pd(cos_c2), _mm512_mul_pd(z, pc));
    pc = _mm512_add_pd(_mm512_set1_pd(cos_c1), _mm512_mul_pd(z, pc));
    const __m512d w = _mm512_sub_pd(one, hz);
    const __m512d cv = _mm512_add_pd(
        w, _mm512_add_pd(_mm512_sub_pd(_mm512_sub_pd(one, w), hz),
                      _mm512_sub_pd(_mm512_mul_pd(z, _mm512_mul_pd(z, pc)), _mm512_mul_pd(hi, lo))));
    const __m512d v = _mm512_mul_pd(z, hi);
    __m512d ps = _mm512_add_pd(_mm512_set1_pd(sin_s5), _mm512_mul_pd(z, _mm512_set1_pd(sin_s6)));
    ps = _mm512_add_pd(_mm512_set1_pd(sin_s4), _mm512_mul_pd(z, ps));
    ps = _mm512_add_pd(_mm512_set1_pd(sin_s3), _mm512_mul_pd(z, ps));
    ps = _mm512_add_pd(_mm512_set1_pd(sin_s2), _mm512_mul_pd(z, ps));
    const __m512d sv = _mm512_add_pd(
        hi, _mm512_add_pd(_mm512_mul_pd(v, _mm512_set1_pd(sin_s1)),
                       _mm512_add_pd(_mm512_mul_pd(v, _mm512_mul_pd(z, ps)),
                                  _mm512_mul_pd(lo, _mm512_sub_pd(one, hz)))));

    // Quadrant n mod 4 from the low bits of `shifted` (cos_from_reduced):
    // odd n takes the sine; n = 1, 2 mod 4 negates.
    const __m512i n = _mm512_castpd_si512(shifted);
    const __mmask8 odd = _mm512_test_epi64_mask(n, _mm512_set1_epi64(1));
    const __m512i flip =
        _mm512_and_si512(_mm512_slli_epi64(_mm512_add_epi64(n, _mm512_set1_epi64(1)), 62), sign);
    const __m512d pick = _mm512_mask_blend_pd(odd, cv, sv);
    const __m512d y = _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(pick), flip));

    // Lanes outside the medium range (or NaN).
    const __mmask8 redo = _mm512_cmp_pd_mask(ax, _mm512_set1_pd(cos_medium_limit), _CMP_NLT_UQ);
    if (redo != 0) {
        return cos_avx512_redo(x, y, redo);
    }
    return y;
}

}  // namespace eb

#endif
#endif
