// cosine_scalar.cpp - the scalar form: one double at a time, on every
// processor.
#include "math/cosine.h"
#include "math/cosine_forms.h"
#include "math/cosine_lanes.h"

namespace eb {

double cos_kernel(double x) { return cos_lanes(x); }

void cos_array_scalar(const double* x, double* y, int n) {
    for (int i = 0; i < n; ++i) {
        y[i] = cos_kernel(x[i]);
    }
}

}  // namespace eb
