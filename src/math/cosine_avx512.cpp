// cosine_avx512.cpp - the AVX-512F form: 8 doubles per register.
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

void cos_array_avx512(const double* x, double* y, int n) { cos_array_lanes<__m512d>(x, y, n); }

}  // namespace eb
