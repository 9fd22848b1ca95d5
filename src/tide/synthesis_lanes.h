// synthesis_lanes.h - the daily synthesis, written once for a lane type V
// (a double, or 2, 4 or 8 doubles: see math/cosine_lanes.h).  The lanes are
// neighbouring minutes of the day; each lane adds the terms of its minute
// in the order of the plain loop, so every height keeps its bits.
//
// Internal linkage, as in math/cosine_lanes.h: each including file compiles
// its own copy for its own processor.
#ifndef EBBON_TIDE_SYNTHESIS_LANES_H
#define EBBON_TIDE_SYNTHESIS_LANES_H

#include "math/cosine_lanes.h"
#include "tide/tide.h"

namespace eb {
namespace {

// Hours after local midnight of each minute, t = minute/60 + hour, the
// division first (computed by the compiler with the same IEEE rounding).
struct minute_table {
    double hours[minutes_per_day];
};

constexpr minute_table make_minute_table() {
    minute_table t{};
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            t.hours[60 * hour + minute] = static_cast<double>(minute) / 60.0 + static_cast<double>(hour);
        }
    }
    return t;
}

constexpr minute_table minute_hours = make_minute_table();

// The plain synthesis, one minute at a time, with the given cosine.
//
// At t = minute/60 + hour (hours after local midnight):
//   x[i]    = ((speed[i]*t + phase_arg[i]) - phase_lag[i]) * tide_deg_to_rad
//   term[i] = (cos(x[i]) * node_f[i]) * amplitude[i]
//   height  = float((E + O) + Z0),
// E the sum of the even-indexed terms in index order, O that of the odd ones;
// phase_arg, phase_lag, node_f and amplitude those of the day.
template <double (*cosine)(double)>
void synthesize_plain(const tide_day& day, double mean_level, float* heights) {
    const double* phase_arg = day.phase_arg;
    const double* phase_lag = day.phase_lag;
    const double* node_f = day.node_f;
    const double* amplitude = day.amplitude;
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            const double t = static_cast<double>(minute) / 60.0 + static_cast<double>(hour);
            double even = 0.0, odd = 0.0;
            for (int i = 0; i < constituent_count; i += 2) {
                const double x0 = ((speed[i] * t + phase_arg[i]) - phase_lag[i]) * tide_deg_to_rad;
                const double x1 = ((speed[i + 1] * t + phase_arg[i + 1]) - phase_lag[i + 1]) * tide_deg_to_rad;
                even = even + (cosine(x0) * node_f[i]) * amplitude[i];
                odd = odd + (cosine(x1) * node_f[i + 1]) * amplitude[i + 1];
            }
            heights[60 * hour + minute] = static_cast<float>((even + odd) + mean_level);
        }
    }
}

// Each lane of h rounded to float and stored.
template <class V>
EB_LANES_INLINE void store_heights(float* out, V h) {
    typedef float floats __attribute__((vector_size(sizeof(V) / 2)));
    const floats f = __builtin_convertvector(h, floats);
    __builtin_memcpy(out, &f, sizeof f);
}

// The same sums as synthesize_plain with cos_kernel, one constituent at a
// time over the whole day, lane_count<V> neighbouring minutes per step:
// each minute's E and O stay in two tables of the day and take the terms
// of its constituents in index order, so every height keeps its bits.
// Along one constituent the quadrant of the angle changes only every few
// hours (so the kernel's choice of polynomial is predicted), and its
// values stay in registers.  The cosines go through the medium reduction
// (lanes whose remainder is too close to zero are done again by the scalar
// kernel); a day whose angles leave its range (a far date, a NaN input)
// takes the full kernel throughout.
template <class V>
void synthesize_lanes(const tide_day& day, double mean_level, float* heights) {
    constexpr int lanes = lane_count<V>;
    static_assert(minutes_per_day % (2 * lanes) == 0);
    // Each angle is a monotone function of t, so if every constituent's
    // angle is finite and below 2^20 in magnitude at the first and the last
    // minute, it is so at every minute, and the kernel need not check.
    bool in_range = true;
    const double t_ends[2] = {minute_hours.hours[0], minute_hours.hours[minutes_per_day - 1]};
    for (int i = 0; i < constituent_count; ++i) {
        for (double t : t_ends) {
            const double x = ((speed[i] * t + day.phase_arg[i]) - day.phase_lag[i]) * tide_deg_to_rad;
            in_range = in_range & (abs_lanes(x) < cos_medium_limit);
        }
    }
    // E and O of every minute.
    alignas(64) double sums[2][minutes_per_day];
    for (int m = 0; m < minutes_per_day; ++m) {
        sums[0][m] = 0.0;
        sums[1][m] = 0.0;
    }
    // Per constituent and part of the day: its cosines, then their terms
    // (a part, not the day, to keep the call's stack small).
    constexpr int part = 288;
    static_assert(minutes_per_day % part == 0 && part % (2 * lanes) == 0);
    alignas(64) double cosines[part];
    for (int i = 0; i < constituent_count; ++i) {
        const V sp = V{} + speed[i], pa = V{} + day.phase_arg[i], pl = V{} + day.phase_lag[i];
        const V f = V{} + day.node_f[i], a = V{} + day.amplitude[i];
        double* sum = sums[i & 1];
        for (int p = 0; p < minutes_per_day; p += part) {
            const auto angle = [&](int m) __attribute__((always_inline)) {
                V t;
                __builtin_memcpy(&t, &minute_hours.hours[p + m], sizeof t);
                return ((sp * t + pa) - pl) * tide_deg_to_rad;
            };
            if (in_range) [[likely]] {
                // The medium branch throughout; the smallest z = hi^2 of the
                // part tells whether it held everywhere.
                V z_min = V{} + cos_min_square;
                for (int m = 0; m < part; m += 2 * lanes) {
                    // Two steps side by side: independent work for the processor.
                    const medium_reduction<V> r0 = reduce_medium(angle(m));
                    const medium_reduction<V> r1 = reduce_medium(angle(m + lanes));
                    z_min = z_min < r0.z ? z_min : r0.z;
                    z_min = z_min < r1.z ? z_min : r1.z;
                    const V y[2] = {cos_reduced(r0.hi, r0.lo, r0.z, r0.n), cos_reduced(r1.hi, r1.lo, r1.z, r1.n)};
                    __builtin_memcpy(cosines + m, y, sizeof y);
                }
                if (!all_lanes(remainder_mask(z_min))) [[unlikely]] {
                    // Where it failed in some lane, every lane again by the
                    // scalar kernel.
                    for (int m = 0; m < part; m += lanes) {
                        const V x = angle(m);
                        if (!all_lanes(remainder_mask(reduce_medium(x).z))) {
                            const V y = cos_each_lane(x);
                            __builtin_memcpy(cosines + m, &y, sizeof y);
                        }
                    }
                }
            } else {
                for (int m = 0; m < part; m += lanes) {
                    const V y = cos_lanes(angle(m));
                    __builtin_memcpy(cosines + m, &y, sizeof y);
                }
            }
            for (int m = 0; m < part; m += lanes) {
                V e, y;
                __builtin_memcpy(&e, sum + p + m, sizeof e);
                __builtin_memcpy(&y, cosines + m, sizeof y);
                e = e + (y * f) * a;
                __builtin_memcpy(sum + p + m, &e, sizeof e);
            }
        }
    }
    for (int m = 0; m < minutes_per_day; m += lanes) {
        V e, o;
        __builtin_memcpy(&e, sums[0] + m, sizeof e);
        __builtin_memcpy(&o, sums[1] + m, sizeof o);
        store_heights(heights + m, (e + o) + mean_level);
    }
}

}  // namespace
}  // namespace eb

#endif
