// synthesis_sse2.cpp - the daily synthesis in the SSE2 form: 2 doubles per register (two registers side by side on
// x86-64).
#include "tide/synthesis_forms.h"
#include "tide/synthesis_lanes.h"

namespace eb {

void synthesize_heights_sse2(const tide_day& day, double mean_level, float* heights) {
    synthesize_lanes<sse2_lanes>(day, mean_level, heights);
}

}  // namespace eb
