// synthesis_avx512.cpp - the daily synthesis in the AVX-512F form: 8 doubles per register.
#include "tide/synthesis_forms.h"
#include "tide/synthesis_lanes.h"

namespace eb {

void synthesize_heights_avx512(const tide_day& day, double mean_level, float* heights) {
    synthesize_lanes<__m512d>(day, mean_level, heights);
}

}  // namespace eb
