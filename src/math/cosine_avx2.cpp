// cosine_avx2.cpp - the AVX2 form: 4 doubles per register.
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

void cos_array_avx2(const double* x, double* y, int n) { cos_array_lanes<__m256d>(x, y, n); }

}  // namespace eb
