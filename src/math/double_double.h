// double_double.h - the exact product of two doubles, a step of the
// kernels' double-double arithmetic.  Internal linkage, like
// cosine_lanes.h: each file gets its own copy for its processor.
#ifndef EBBON_MATH_DOUBLE_DOUBLE_H
#define EBBON_MATH_DOUBLE_DOUBLE_H

namespace eb {

// An unevaluated sum hi + lo of two doubles.
struct double_pair {
    double hi;
    double lo;
};

namespace {

// hi + lo = a * b exactly, hi = a * b rounded (Dekker's product, no fused
// multiply-add), for |a| and |b| below 2^996 and a product whose error
// term does not underflow.
[[maybe_unused]] inline __attribute__((always_inline)) double_pair exact_product(double a, double b) {
    constexpr double split = 134217729.0;  // 2^27 + 1
    const double ca = split * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = split * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, (((ah * bh - p) + ah * bl) + al * bh) + al * bl};
}

}  // namespace
}  // namespace eb

#endif
