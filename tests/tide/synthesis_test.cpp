// Phase arguments and the minute heights, through the export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ebbon.h"
#include "tide/tide.h"

namespace {

struct day_setup {
    ebbon_date date{2024, 3, 1};
    ebbon_station station{35.0f, 30.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float amplitudes[60] = {};
    float phase_lags[60] = {};
    float heights[1440];
    void run() { ebbon(&date, &station, amplitudes, phase_lags, heights); }
};

// The phase arguments of 1 March 2024 (day 60) at an east longitude.
eb::tide_day equilibrium_day(double longitude) {
    eb::tide_day day{};
    day.station_longitude = longitude;
    const int32_t year = 2024, day_number = 60;
    eb::equilibrium_arguments(day, &year, &day_number);
    return day;
}

}  // namespace

// S2 alone at 135 E: its phase argument is 2 * 135 - 9 * 30 = 0 exactly, so
// the heights are cos(30 t degrees) with the module's 3.141592654.
TEST(synthesis, s2_alone) {
    day_setup d;
    d.amplitudes[eb::idx_s2] = 1.0f;
    d.run();
    EXPECT_EQ(equilibrium_day(135.0).phase_arg[eb::idx_s2], 0.0);
    EXPECT_EQ(d.heights[0], 1.0f);
    EXPECT_EQ(d.heights[360], -1.0f);
    EXPECT_EQ(d.heights[720], 1.0f);
    EXPECT_NEAR(d.heights[180], -2.05e-10, 0.01e-10);
    // 23:59, not 24:00: cos(719.5 degrees).
    EXPECT_NEAR(d.heights[1439], std::cos(0.5 * 3.141592654 / 180.0), 1e-7);
    EXPECT_LT(d.heights[1439], 1.0f);

    d.phase_lags[eb::idx_s2] = 90.0f;
    d.run();
    EXPECT_EQ(d.heights[180], 1.0f);
}

TEST(synthesis, zero_amplitudes_give_the_mean_level) {
    day_setup d;
    d.station.mean_level = 123.456f;
    for (float &lag : d.phase_lags) lag = 77.0f;
    d.run();
    for (int m = 0; m < 1440; ++m) {
        ASSERT_EQ(d.heights[m], 123.456f) << m;
    }
}

TEST(synthesis, longitude_zero_drops_the_longitude_term) {
    const eb::tide_day day = equilibrium_day(0.0);
    EXPECT_EQ(day.phase_arg[eb::idx_s2], -9.0 * 30.0);
    EXPECT_EQ(day.phase_arg[eb::idx_s1], 180.0 - 9.0 * 15.0);
}

TEST(synthesis, phase_arguments_are_not_reduced) {
    const eb::tide_day day = equilibrium_day(135.0);
    int beyond_360 = 0;
    for (double v : day.phase_arg) beyond_360 += std::fabs(v) > 360.0;
    EXPECT_GT(beyond_360, 30);
}
