// abs_double.h - the magnitude of a double: its sign bit cleared, the other
// bits kept (so also for zeros, infinities and NaN).
//
// mingw's <math.h> defines fabs inline as the x87 instruction on 32-bit x86;
// GCC's and Clang's builtin clears the bit in an SSE2 register instead.
#ifndef EBBON_COMMON_ABS_DOUBLE_H
#define EBBON_COMMON_ABS_DOUBLE_H

#include <cmath>

namespace eb {

inline double abs_double(double x) {
#if defined(__GNUC__)
    return __builtin_fabs(x);
#else
    return std::fabs(x);
#endif
}

}  // namespace eb

#endif
