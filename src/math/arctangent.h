// arctangent.h - the module's own double-precision two-argument arc tangent.
//
// Only IEEE double +, -, *, / in a fixed order (no fused multiply-add, no
// x87, no platform library): the same bits on every build.  Below 1 ulp for
// every pair of doubles; arctangent_parts.h gives the method and the error
// bounds, README.md the measured figures.
#ifndef EBBON_MATH_ARCTANGENT_H
#define EBBON_MATH_ARCTANGENT_H

namespace eb {

// atan2(y, x): the angle in radians, in [-pi, pi], from the positive x axis
// to the point (x, y); y and x in any one unit, of any magnitude.
// Positive for y > 0 (counter-clockwise), with the sign of y always (so
// y = -0 gives -0 or -pi).  As C's atan2: y = +-0 gives +-0 for x > 0 or
// x = +0 and +-pi for x < 0 or x = -0; x = +-0 and y != 0 give +-pi/2;
// y = +-infinity gives +-pi/4, +-3pi/4 or +-pi/2 for x = +infinity,
// -infinity or finite; x = +infinity gives +-0 and x = -infinity +-pi for a
// finite y; a NaN operand gives NaN.
double atan2_kernel(double y, double x);

}  // namespace eb

#endif
