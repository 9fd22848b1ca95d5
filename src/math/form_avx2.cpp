// form_avx2.cpp - the AVX2 form: 4 doubles per register.
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"
#include "tide/synthesis_lanes.h"

namespace eb {

void cos_array_avx2(const double* x, double* y, int n) { cos_array_lanes<__m256d>(x, y, n); }

void synthesize_heights_avx2(const tide_day& day, double mean_level, float* heights) {
    synthesize_lanes<__m256d>(day, mean_level, heights);
}

}  // namespace eb
