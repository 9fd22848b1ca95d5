// synthesis_simd128.cpp - the daily synthesis in the WebAssembly SIMD128
// form: 2 doubles per register, two registers side by side.
#include "tide/synthesis_forms.h"
#include "tide/synthesis_lanes.h"

namespace eb {

void synthesize_heights_simd128(const tide_day& day, double mean_level, float* heights) {
    synthesize_lanes<simd128_lanes>(day, mean_level, heights);
}

}  // namespace eb
