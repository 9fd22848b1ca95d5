// sine.cpp - the scalar sine: the cosine kernel's steps with the quadrant
// moved back by one.
#include "math/sine.h"

#include "math/cosine_lanes.h"
#include "math/cosine_parts.h"

namespace eb {

namespace {

// sin(x) where the medium branch does not hold (the large branch, as
// cos_large): NaN for NaN and +-infinity, n = 0 for |x| < 0.5, Payne-Hanek
// on |x| beyond.
__attribute__((noinline)) double sin_large(double x) {
    const double ax = abs_lanes(x);
    if (!(ax <= 1.7976931348623157e308)) {
        return x - x;
    }
    if (ax < 0.5) {
        if (x == 0.0) {
            return x;  // the polynomial would give +0 for -0
        }
        // n = 0: r = x exactly; quadrant n - 1 = 3 selects sin(r).
        return cos_reduced(x, 0.0, x * x, uint64_t{3});
    }
    const reduced_arg r = reduce_large(ax);
    const double s = cos_reduced(r.hi, r.lo, r.hi * r.hi, static_cast<uint64_t>(r.quadrant) + 3u);
    return x < 0.0 ? -s : s;
}

}  // namespace

double sin_kernel(double x) {
    const medium_reduction<double> r = reduce_medium(x);
    if (medium_mask(x, r.z)) [[likely]] {
        // n - 1 as n + 3: cos_reduced reads only the low two bits.
        return cos_reduced(r.hi, r.lo, r.z, r.n + 3u);
    }
    return sin_large(x);
}

}  // namespace eb
