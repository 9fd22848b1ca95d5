// form_sse2.cpp - the SSE2 form: 2 doubles per register, worked on two
// registers side by side (independent halves the processor overlaps).
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"
#include "tide/synthesis_lanes.h"

namespace eb {

void cos_array_sse2(const double* x, double* y, int n) { cos_array_lanes<__m256d>(x, y, n); }

void synthesize_heights_sse2(double mean_level, float* heights) {
    synthesize_lanes<__m256d>(mean_level, heights);
}

}  // namespace eb
