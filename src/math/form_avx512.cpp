// form_avx512.cpp - the AVX-512F form: 8 doubles per register.
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"
#include "tide/synthesis_lanes.h"

namespace eb {

void cos_array_avx512(const double* x, double* y, int n) { cos_array_lanes<__m512d>(x, y, n); }

void synthesize_heights_avx512(const tide_day& day, double mean_level, float* heights) {
    synthesize_lanes<__m512d>(day, mean_level, heights);
}

}  // namespace eb
