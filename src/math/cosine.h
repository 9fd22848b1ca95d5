// cosine.h - the module's own double-precision cosine.
//
// One kernel in four forms with the same arithmetic: scalar, SSE2 (2 lanes),
// AVX2 (4 lanes) and AVX-512 (8 lanes).  Every form returns, lane by lane,
// the same bits as cos_kernel() for every input, on every x86 build, because
// each uses only IEEE double additions, subtractions and multiplications in
// a fixed order (no fused multiply-add, no x87, no platform library).  The
// steps are written once, in cosine_lanes.h, for code that wants them
// inline; form_sse2.cpp, form_avx2.cpp and form_avx512.cpp compile them
// for each processor.
//
// The widest form the processor and the operating system support is chosen
// on first use; cos_force_path() overrides the choice (for tests and
// benchmarks).  Maximum error below one unit in the last place; see
// cosine_parts.h for the method and README.md for the measured figures.
#ifndef EBBON_MATH_COSINE_H
#define EBBON_MATH_COSINE_H

namespace eb {

// cos(x), x in radians, any magnitude.  NaN and +-infinity give NaN.
double cos_kernel(double x);

// The forms of the kernel, narrowest first.
enum cos_path { cos_path_scalar, cos_path_sse2, cos_path_avx2, cos_path_avx512 };
constexpr int cos_path_count = 4;

// "scalar", "sse2", "avx2", "avx512".
const char* cos_path_name(cos_path path);

// True if this build contains the form and this processor and operating
// system can run it.  The scalar form is always available.
bool cos_path_available(cos_path path);

// The form in use: the widest available one unless forced.
cos_path cos_active_path();

// Uses the given form from now on; false (and no change) if unavailable.
bool cos_force_path(cos_path path);

// Number of doubles one step of the form processes (1, 2, 4 or 8).
int cos_path_lanes(cos_path path);

// y[i] = cos_kernel(x[i]) for i < n, computed with the active form.
void cos_array(const double* x, double* y, int n);

}  // namespace eb

#endif
