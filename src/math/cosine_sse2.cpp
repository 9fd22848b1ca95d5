// cosine_sse2.cpp - the SSE2 form: 2 doubles per register; on x86-64 worked
// on two registers side by side (sse2_lanes, cosine_lanes.h).
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

void cos_array_sse2(const double* x, double* y, int n) { cos_array_lanes<sse2_lanes>(x, y, n); }

}  // namespace eb
