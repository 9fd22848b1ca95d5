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
            t.hours[60 * hour + minute] =
                static_cast<double>(minute) / 60.0 + static_cast<double>(hour);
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
                const double x1 =
                    ((speed[i + 1] * t + phase_arg[i + 1]) - phase_lag[i + 1]) * tide_deg_to_rad;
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

// The same sums as synthesize_plain with cos_kernel, lane_count<V>
// neighbouring minutes at a time, two such blocks side by side (so that
// the processor has two independent cosines of each constituent in
// flight); each lane adds the terms of its own minute in the same order.
// The cosines go through the medium reduction (a cosine whose remainder
// is too close to zero in some lane is done again by the scalar kernel);
// every block of a day whose angles leave its range (a far date, a NaN
// input) is summed with the full kernel.
template <class V>
void synthesize_lanes(const tide_day& day, double mean_level, float* heights) {
    const double* phase_arg = day.phase_arg;
    const double* phase_lag = day.phase_lag;
    const double* node_f = day.node_f;
    const double* amplitude = day.amplitude;
    constexpr int blocks = 2;  // blocks of lane_count<V> minutes per step
    constexpr int block = blocks * lane_count<V>;
    static_assert(minutes_per_day % block == 0);
    // Each constituent's values in every lane, read whole by the loop.
    struct constituent_lanes {
        V speed, phase_arg, phase_lag, node_f, amplitude;
    };
    constituent_lanes c[constituent_count];
    for (int i = 0; i < constituent_count; ++i) {
        for (int j = 0; j < lane_count<V>; ++j) {
            c[i].speed[j] = speed[i];
            c[i].phase_arg[j] = phase_arg[i];
            c[i].phase_lag[j] = phase_lag[i];
            c[i].node_f[j] = node_f[i];
            c[i].amplitude[j] = amplitude[i];
        }
    }
    // Each angle is a monotone function of t, so if every constituent's
    // angle is finite and below 2^20 in magnitude at the first and the last
    // minute, it is so at every minute, and the kernel need not check.
    bool in_range = true;
    const double t_ends[2] = {minute_hours.hours[0], minute_hours.hours[minutes_per_day - 1]};
    for (int i = 0; i < constituent_count; ++i) {
        for (double t : t_ends) {
            const double x = ((speed[i] * t + phase_arg[i]) - phase_lag[i]) * tide_deg_to_rad;
            in_range = in_range & (abs_lanes(x) < cos_medium_limit);
        }
    }
    for (int m = 0; m < minutes_per_day; m += block) {
        V t[blocks];
        __builtin_memcpy(t, &minute_hours.hours[m], sizeof t);
        const auto medium = [](V x) __attribute__((always_inline)) { return cos_lanes_in_range(x); };
        const auto full = [](V x) __attribute__((always_inline)) { return cos_lanes(x); };
        V h[blocks];
        const auto sum = [&t, &c, &h, mean_level](auto cosine) __attribute__((always_inline)) {
            V even[blocks] = {}, odd[blocks] = {};
            for (int i = 0; i < constituent_count; i += 2) {
                const constituent_lanes& e = c[i];
                const constituent_lanes& o = c[i + 1];
#pragma GCC unroll 4
                for (int k = 0; k < blocks; ++k) {
                    const V x0 = ((e.speed * t[k] + e.phase_arg) - e.phase_lag) * tide_deg_to_rad;
                    const V x1 = ((o.speed * t[k] + o.phase_arg) - o.phase_lag) * tide_deg_to_rad;
                    even[k] = even[k] + (cosine(x0) * e.node_f) * e.amplitude;
                    odd[k] = odd[k] + (cosine(x1) * o.node_f) * o.amplitude;
                }
            }
            for (int k = 0; k < blocks; ++k) {
                h[k] = (even[k] + odd[k]) + mean_level;
            }
        };
        if (in_range) [[likely]] {
            sum(medium);
        } else {
            sum(full);
        }
        for (int k = 0; k < blocks; ++k) {
            store_heights(heights + m + k * lane_count<V>, h[k]);
        }
    }
}

}  // namespace
}  // namespace eb

#endif
