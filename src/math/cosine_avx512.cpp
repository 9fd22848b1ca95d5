// cosine_avx512.cpp - the cosine kernel on 8 lanes (AVX-512F).  Without AVX-512F in this
// file's compiler flags the form is not built and never chosen.
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

#if defined(__AVX512F__)
extern const bool cos_avx512_built = true;
void cos_array_avx512(const double* x, double* y, int n) { cos_array_lanes<__m512d>(x, y, n); }
#else
extern const bool cos_avx512_built = false;
void cos_array_avx512(const double* x, double* y, int n) { cos_array_lanes<double>(x, y, n); }
#endif

}  // namespace eb
