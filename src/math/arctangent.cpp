// arctangent.cpp - the scalar two-argument arc tangent (arctangent_parts.h).
#include "math/arctangent.h"

#include <bit>
#include <cstdint>

#include "math/arctangent_parts.h"
#include "math/cosine_parts.h"
#include "math/double_double.h"

namespace eb {

namespace {

// d + (lo (1 - z) + d z Q(z)), z = d^2: atan(d + lo) for |d| <= 1/32 but
// for the leading d, which the caller adds.
double atan_small_tail(double d, double lo) {
    const double z = d * d;
    const double z2 = z * z;
    // Q in Estrin's scheme: (Q0 + z Q1) + z^2 ((Q2 + z Q3) + z^2 Q4).
    const double q = (atan_q0 + z * atan_q1) + z2 * ((atan_q2 + z * atan_q3) + z2 * atan_q4);
    return (lo - lo * z) + (d * z) * q;  // |error| < 2^-62.6 |d|
}

// atan(t_hi + t_lo), t in [0, 1], as hi + lo within 2^-62.5 relative.
double_pair atan_unit(double t_hi, double t_lo) {
    const double shifted = t_hi * 16.0 + cos_round_shift;
    const uint32_t i = static_cast<uint32_t>(std::bit_cast<uint64_t>(shifted)) & 31u;
    if (i == 0) {
        return {t_hi, atan_small_tail(t_hi, t_lo)};
    }
    const double c = (shifted - cos_round_shift) * 0.0625;  // i/16, exact
    // d = (t - c) / (1 + t*c) in double-double: t_hi - c is exact
    // (Sterbenz) and, unless 0, a multiple of ulp(t_hi) > |t_lo|, so the
    // fast two-sum is exact; c*t_hi exact by Dekker; the low part of the
    // quotient from the exact remainder times 1/den_hi, which is formed
    // beside the quotient.  Error below 2^-101 relative.
    const double t_c = t_hi - c;
    const double num_hi = t_c + t_lo;
    const double num_lo = (t_c - num_hi) + t_lo;
    const double_pair ct = exact_product(c, t_hi);
    const double den_hi = 1.0 + ct.hi;
    const double den_lo = ((1.0 - den_hi) + ct.hi) + (ct.lo + c * t_lo);
    const double d_hi = num_hi / den_hi;
    const double inv_den = 1.0 / den_hi;
    const double_pair back = exact_product(d_hi, den_hi);
    const double d_lo = (((num_hi - back.hi) - back.lo) + num_lo - d_hi * den_lo) * inv_den;
    // atan(c) + atan(d): the leading sum exact (|atan(c)| >= 2^-5 > |d|).
    const double_pair a = atan_sixteenths[i - 1];
    const double s = a.hi + d_hi;
    const double e = (a.hi - s) + d_hi;
    return {s, e + (a.lo + atan_small_tail(d_hi, d_lo))};
}

// The angle K + sign * atan(t) by the octant: K = hi + lo, indexed by
// 2 * (x < 0) + (|y| > |x|).
struct octant_angle {
    double k_hi, k_lo, sign;
};
constexpr octant_angle octant_angles[4] = {
    {0.0, 0.0, 1.0},                     // atan(t)
    {atan_pio2_hi, atan_pio2_lo, -1.0},  // pi/2 - atan(t)
    {atan_pi_hi, atan_pi_lo, -1.0},      // pi - atan(t)
    {atan_pio2_hi, atan_pio2_lo, 1.0},   // pi/2 + atan(t)
};

// k_hi + k_lo + sign * (a.hi + a.lo), |k_hi| > |a.hi| or k = 0, rounded once
// but for the rounding of the small terms (below 2^-100 relative).
double add_angle(const octant_angle& k, double_pair a) {
    const double ahi = k.sign * a.hi;
    const double s = k.k_hi + ahi;              // exact for k = 0
    const double e = (k.k_hi - s) + ahi;        // then 0
    return s + (e + (k.k_lo + k.sign * a.lo));  // |error| < 0.51 ulp
}

// atan2(ay, ax) for finite positive ay and ax, x_negative the sign of x.
double atan2_finite(double ay, double ax, bool x_negative) {
    const bool steep = ay > ax;
    double a = steep ? ax : ay;
    double b = steep ? ay : ax;
    const double t_hi = a / b;
    double_pair t;
    if (t_hi < atan_tiny_ratio) {
        t = {t_hi, 0.0};  // atan(t) = t to 2^-120; t_lo below ulp(K)/2^60
    } else {
        // Now a >= 2^-61 b: after scaling both lie in [2^-574, 2^512].
        if (b > atan_scale_limit) {
            a = a * atan_scale_down;
            b = b * atan_scale_down;
        } else if (b < atan_scale_floor) {
            a = a * atan_scale_up;
            b = b * atan_scale_up;
        }
        const double_pair p = exact_product(t_hi, b);
        const double t_lo = ((a - p.hi) - p.lo) * (1.0 / b);  // remainder exact; error 2^-105 t
        t = atan_unit(t_hi, t_lo);
    }
    return add_angle(octant_angles[2 * static_cast<int>(x_negative) + static_cast<int>(steep)], t);
}

}  // namespace

double atan2_kernel(double y, double x) {
    const uint64_t y_sign = std::bit_cast<uint64_t>(y) & 0x8000000000000000ULL;
    const bool x_negative = (std::bit_cast<uint64_t>(x) >> 63) != 0;
    const double ay = std::bit_cast<double>(std::bit_cast<uint64_t>(y) & 0x7fffffffffffffffULL);
    const double ax = std::bit_cast<double>(std::bit_cast<uint64_t>(x) & 0x7fffffffffffffffULL);
    constexpr double largest = 1.7976931348623157e308;
    if (!(ay == ay) || !(ax == ax)) {
        return x + y;  // NaN
    }
    double angle;  // for |y|
    if (ay > largest) {
        angle = ax > largest ? (x_negative ? atan_3pio4 : atan_pio4) : atan_pio2_hi;
    } else if (ax > largest || ay == 0.0) {
        angle = x_negative ? atan_pi_hi : 0.0;
    } else if (ax == 0.0) {
        angle = atan_pio2_hi;
    } else {
        angle = atan2_finite(ay, ax, x_negative);
    }
    return std::bit_cast<double>(std::bit_cast<uint64_t>(angle) | y_sign);
}

}  // namespace eb
