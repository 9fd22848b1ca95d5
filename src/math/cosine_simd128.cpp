// cosine_simd128.cpp - the WebAssembly SIMD128 form: 2 doubles per register,
// worked on two registers side by side (simd128_lanes, cosine_lanes.h).
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

void cos_array_simd128(const double* x, double* y, int n) { cos_array_lanes<simd128_lanes>(x, y, n); }

}  // namespace eb
