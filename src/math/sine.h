// sine.h - the module's own double-precision sine.
//
// The cosine kernel's reduction and polynomials (cosine_parts.h) shifted by
// a quarter turn: x = n*pi/2 + r gives sin(x) = cos((n - 1)*pi/2 + r).  So
// the sine has the cosine's accuracy (below 1 ulp for every double) and,
// like it, only IEEE double +, -, * in a fixed order: the same bits on
// every build.  README.md gives the measured figures.
#ifndef EBBON_MATH_SINE_H
#define EBBON_MATH_SINE_H

namespace eb {

// sin(x), x in radians, any magnitude.  sin(-x) = -sin(x) bit for bit,
// +-0 gives +-0, NaN and +-infinity give NaN.
double sin_kernel(double x);

}  // namespace eb

#endif
