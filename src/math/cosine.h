// cosine.h - the module's own double-precision cosine.
//
// One kernel in four instruction-set forms with the same arithmetic: scalar,
// SSE2 (2 lanes), AVX2 (4 lanes) and AVX-512 (8 lanes).  Every form returns,
// lane by lane, the same bits as cos_kernel() for every input, on every x86
// build, because each uses only IEEE double additions, subtractions and
// multiplications in a fixed order (no fused multiply-add, no x87, no
// platform library).  The steps are written once, in cosine_lanes.h, for
// code that wants them inline; cosine_scalar.cpp, cosine_sse2.cpp,
// cosine_avx2.cpp and cosine_avx512.cpp compile them for each processor
// (cosine_forms.h), and forms/forms.h chooses among them.  Maximum error
// below one unit in the last place; see cosine_parts.h for the method and
// README.md for the measured figures.
#ifndef EBBON_MATH_COSINE_H
#define EBBON_MATH_COSINE_H

namespace eb {

// cos(x), x in radians, any magnitude.  NaN and +-infinity give NaN.
double cos_kernel(double x);

}  // namespace eb

#endif
