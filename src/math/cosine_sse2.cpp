// cosine_sse2.cpp - the cosine kernel on 2 lanes (SSE2).  Without SSE2 in this
// file's compiler flags the form is not built and never chosen.
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

#if defined(__SSE2__)
extern const bool cos_sse2_built = true;
void cos_array_sse2(const double* x, double* y, int n) { cos_array_lanes<__m128d>(x, y, n); }
#else
extern const bool cos_sse2_built = false;
void cos_array_sse2(const double* x, double* y, int n) { cos_array_lanes<double>(x, y, n); }
#endif

}  // namespace eb
