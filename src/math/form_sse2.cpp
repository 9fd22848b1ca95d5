// form_sse2.cpp - the SSE2 form: 2 doubles per register; on x86-64 worked
// on two registers side by side (independent halves the processor
// overlaps).
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"
#include "tide/synthesis_lanes.h"

namespace eb {

namespace {
#if defined(__x86_64__)
typedef __m256d sse2_lanes;  // 16 registers: room for two at a time
#else
typedef __m128d sse2_lanes;  // 8 registers on 32-bit x86: one at a time
#endif
}  // namespace

void cos_array_sse2(const double* x, double* y, int n) { cos_array_lanes<sse2_lanes>(x, y, n); }

void synthesize_heights_sse2(const tide_day& day, double mean_level, float* heights) {
    synthesize_lanes<sse2_lanes>(day, mean_level, heights);
}

}  // namespace eb
