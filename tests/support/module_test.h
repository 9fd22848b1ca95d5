// module_test.h - what the module's tests share: the bit patterns of floats
// and doubles, one station-day with every constituent present, and the
// hourly scan of the sun search.
#ifndef EBBON_TESTS_SUPPORT_MODULE_TEST_H
#define EBBON_TESTS_SUPPORT_MODULE_TEST_H

#include <cstdint>
#include <cstring>

#include "ebbon.h"
#include "sun/sun.h"

namespace test_support {

inline uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float float_from_bits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline uint64_t double_bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// 35 deg 30 min N, 135 deg E, mean level 150.
constexpr ebbon_station osaka_bay{35.0f, 30.0f, 135.0f, 0.0f, 150.0f, 0.0f, 0.0f};

// Amplitude 1 + 0.5 (i mod 7) and phase lag 6 i degrees for constituent i.
inline void fill_every_constituent(float *amplitudes, float *phase_lags) {
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        amplitudes[i] = 1.0f + 0.5f * static_cast<float>(i % 7);
        phase_lags[i] = 6.0f * static_cast<float>(i);
    }
}

// One call's blocks: 1 March 2024 at osaka_bay, every constituent present.
struct full_day {
    ebbon_date date{2024, 3, 1};
    ebbon_station station = osaka_bay;
    float amplitudes[EBBON_CONSTITUENTS];
    float phase_lags[EBBON_CONSTITUENTS];
    float heights[EBBON_MINUTES];
    full_day() { fill_every_constituent(amplitudes, phase_lags); }
    void run() { ebbon(&date, &station, amplitudes, phase_lags, heights); }
};

// The search for sunrise and sunset at a position in degrees, in the
// module's zone, with its radians formed as the module forms them.
inline eb::sun_search sunrise_search(eb::civil_date date, double latitude_deg, double longitude_deg,
                                     double zone = 9.0) {
    return eb::make_sun_search(date, latitude_deg, longitude_deg, eb::sunrise_altitude_deg, zone);
}

// The hourly scan of a search without its shortcuts: for each of the 24
// local hours, its UT ends x1 < x2 and both end values evaluated afresh,
// handed to f(x1, f1, x2, f2) whether or not the hour holds a crossing.
template <class F>
void for_each_hour(const eb::sun_search &search, F f) {
    for (int i = 0; i < 24; ++i) {
        const double x1 = static_cast<double>(i) - search.zone;
        const double x2 = static_cast<double>(i) - search.zone + 1.0;
        f(x1, eb::altitude_offset(search, x1), x2, eb::altitude_offset(search, x2));
    }
}

}  // namespace test_support

#endif
