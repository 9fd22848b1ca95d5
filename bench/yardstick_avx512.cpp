// yardstick_avx512.cpp - NOT EXACT, a yardstick for the benchmark only:
// the daily synthesis of the same angles, in the same order, with a
// minimal 8-lane cosine of no fixed bits (no fused multiply-add; one
// Cody-Waite step, one odd polynomial, no large-argument branch).  It
// bounds how fast an 8-lane synthesis could be; its heights are not the
// module's and nothing but the benchmark calls it.  Built with -mavx512f.
#include <immintrin.h>

#include "tide/synthesis_lanes.h"
#include "tide/tide.h"
#include "yardstick.h"

namespace {

typedef __m512d v8;
typedef unsigned long long u8 __attribute__((vector_size(64)));

// cos x = (-1)^k sin(x - (k - 1/2) pi), k = round(x/pi + 1/2): one sine
// polynomial (Taylor, r to r^19, about 3e-16 on |r| <= pi/2), no choice.
inline __attribute__((always_inline)) v8 minimal_cos(v8 x) {
    const double shift = 6755399441055744.0;  // 1.5 * 2^52
    const v8 s = x * 0.3183098861837907 + (0.5 + shift);
    const v8 k = s - shift;
    const v8 r = (x - k * 3.141592653589793) - k * 1.2246467991473532e-16 + 1.5707963267948966;
    const v8 z = r * r;
    v8 p = v8{} + 8.220635246624329e-18;
    p = p * z + -2.8114572543455206e-15;
    p = p * z + 7.647163731819816e-13;
    p = p * z + -1.6059043836821613e-10;
    p = p * z + 2.505210838544172e-08;
    p = p * z + -2.755731922398589e-06;
    p = p * z + 0.0001984126984126984;
    p = p * z + -0.008333333333333333;
    p = p * z + 0.16666666666666666;
    const v8 y = r - (r * z) * p;
    const u8 sign = __builtin_bit_cast(u8, s) << 63;
    return __builtin_bit_cast(v8, __builtin_bit_cast(u8, y) ^ sign);
}

}  // namespace

void yardstick_synthesis_not_exact(const eb::tide_day& day, double mean_level, float* heights) {
    constexpr int lanes = 8;
    alignas(64) double sums[2][eb::minutes_per_day] = {};
    for (int i = 0; i < eb::constituent_count; ++i) {
        const v8 sp = v8{} + eb::speed[i], pa = v8{} + day.phase_arg[i], pl = v8{} + day.phase_lag[i];
        const v8 f = v8{} + day.node_f[i], a = v8{} + day.amplitude[i];
        double* sum = sums[i & 1];
        for (int m = 0; m < eb::minutes_per_day; m += 2 * lanes) {
            v8 t[2], e[2];
            __builtin_memcpy(t, &eb::minute_hours.hours[m], sizeof t);
            __builtin_memcpy(e, sum + m, sizeof e);
            const v8 x0 = ((sp * t[0] + pa) - pl) * eb::tide_deg_to_rad;
            const v8 x1 = ((sp * t[1] + pa) - pl) * eb::tide_deg_to_rad;
            e[0] = e[0] + (minimal_cos(x0) * f) * a;
            e[1] = e[1] + (minimal_cos(x1) * f) * a;
            __builtin_memcpy(sum + m, e, sizeof e);
        }
    }
    for (int m = 0; m < eb::minutes_per_day; m += lanes) {
        v8 e, o;
        __builtin_memcpy(&e, sums[0] + m, sizeof e);
        __builtin_memcpy(&o, sums[1] + m, sizeof o);
        eb::store_heights(heights + m, (e + o) + mean_level);
    }
}
