// cosine_avx2.cpp - the cosine kernel on 4 lanes (AVX2).  Without AVX2 in this
// file's compiler flags the form is not built and never chosen.
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

#if defined(__AVX2__)
extern const bool cos_avx2_built = true;
void cos_array_avx2(const double* x, double* y, int n) { cos_array_lanes<__m256d>(x, y, n); }
#else
extern const bool cos_avx2_built = false;
void cos_array_avx2(const double* x, double* y, int n) { cos_array_lanes<double>(x, y, n); }
#endif

}  // namespace eb
