// synthesis_avx2.cpp - the daily synthesis in the AVX2 form: 4 doubles per register.
#include "tide/synthesis_forms.h"
#include "tide/synthesis_lanes.h"

namespace eb {

void synthesize_heights_avx2(const tide_day& day, double mean_level, float* heights) {
    synthesize_lanes<__m256d>(day, mean_level, heights);
}

}  // namespace eb
