// Sunrise and sunset search: clock times of known days, missing events,
// truncation, and the bounds of the refinement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "sun/sun.h"
#include "support/module_test.h"

using test_support::double_bits;
using test_support::float_bits;
using test_support::for_each_hour;
using test_support::sunrise_search;

namespace {

struct clock_case {
    const char *label;
    int32_t year, month, day;
    double latitude, longitude;       // degrees
    eb::sun_clock rise, set;          // zone time UTC+9
    float rise_minutes, set_minutes;  // float(60 h + m) + float(s) / 60, exactly
};

const clock_case known_days[] = {
    {"equator, March equinox", 2013, 3, 20, 0.0, 135.0, {6, 4, 1}, {18, 11, 4}, 0x1.6c0444p+8f, 0x1.10c444p+10f},
    {"35 N, December solstice", 2013, 12, 21, 35.0, 135.0, {7, 3, 37}, {16, 52, 27}, 0x1.a79ddep+8f, 0x1.fa399ap+9f},
    {"70 N, midnight sun", 2013, 6, 21, 70.0, 135.0, {-24, 0, 0}, {-24, 0, 0}, -1440.0f, -1440.0f},
    {"70 N, polar night", 2013, 12, 21, 70.0, 135.0, {-24, 0, 0}, {-24, 0, 0}, -1440.0f, -1440.0f},
    {"67 N, rise without set", 2013, 6, 1, 67.0, 135.0, {0, 19, 55}, {-24, 0, 0}, 0x1.3eaaaap+4f, -1440.0f},
    {"60 N at 0 E, set before rise", 2013, 3, 20, 60.0, 0.0, {15, 0, 52}, {3, 12, 57}, 0x1.c26eeep+9f, 0x1.81e666p+7f},
    {"equator at 135 W, two rises",
     2013,
     4,
     2,
     0.0,
     -135.0,
     {23, 59, 54},
     {12, 7, 16},
     0x1.67f99ap+10f,
     0x1.6ba222p+9f},
};

void expect_clock(const eb::sun_clock &got, const eb::sun_clock &want, const char *what, const char *label) {
    EXPECT_TRUE(got.hour == want.hour && got.minute == want.minute && got.second == want.second)
        << label << " " << what << ": got " << got.hour << ":" << got.minute << ":" << got.second << " want "
        << want.hour << ":" << want.minute << ":" << want.second;
}

}  // namespace

TEST(sun_clock_times, known_days) {
    for (const clock_case &c : known_days) {
        eb::sun_day sun{{c.year, c.month, c.day}, {99, 99, 99}, {99, 99, 99}};
        eb::sun_clock_times(sun, c.latitude, c.longitude);
        expect_clock(sun.sunrise_clock, c.rise, "sunrise", c.label);
        expect_clock(sun.sunset_clock, c.set, "sunset", c.label);
    }
}

TEST(sun_times, minutes_after_midnight) {
    for (const clock_case &c : known_days) {
        float rise = 0.0f, set = 0.0f;
        eb::sun_day sun{};
        eb::sun_times(sun, &c.year, &c.month, &c.day, &c.latitude, &c.longitude, &rise, &set);
        EXPECT_EQ(float_bits(rise), float_bits(c.rise_minutes))
            << c.label << ": got " << std::hexfloat << rise << " want " << c.rise_minutes;
        EXPECT_EQ(float_bits(set), float_bits(c.set_minutes))
            << c.label << ": got " << std::hexfloat << set << " want " << c.set_minutes;
        EXPECT_EQ(sun.sun_date.year, c.year);
        EXPECT_EQ(sun.sun_date.month, c.month);
        EXPECT_EQ(sun.sun_date.day, c.day);
        expect_clock(sun.sunrise_clock, c.rise, "sunrise", c.label);
        expect_clock(sun.sunset_clock, c.set, "sunset", c.label);
    }
}

TEST(clock_minutes, single_precision_rule) {
    EXPECT_EQ(eb::clock_minutes({5, 12, 30}), 312.5f);
    EXPECT_EQ(eb::clock_minutes({-24, 0, 0}), -1440.0f);
    EXPECT_EQ(eb::clock_minutes({6, 4, 1}), 364.0f + 1.0f / 60.0f);
}

TEST(day_fraction_clock, truncates_without_carry) {
    struct {
        double fraction;
        int32_t h, m, s;
    } cases[] = {
        {-1.0, -24, 0, 0},
        {0.0, 0, 0, 0},
        {0.5, 12, 0, 0},
        {(6.0 * 3600.0 + 59.0 * 60.0 + 59.9) / 86400.0, 6, 59, 59},  // no second 60
        {std::nextafter(1.0, 0.0), 23, 59, 59},
    };
    for (const auto &c : cases) {
        const eb::sun_clock t = eb::day_fraction_clock(c.fraction);
        EXPECT_EQ(t.hour, c.h) << c.fraction;
        EXPECT_EQ(t.minute, c.m) << c.fraction;
        EXPECT_EQ(t.second, c.s) << c.fraction;
    }
    const eb::sun_clock nan_clock = eb::day_fraction_clock(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan_clock.hour, INT32_MIN);
}

// The search record holds each angle as one multiplication of its degrees
// by the subsystem's factor, the sunrise threshold included.
TEST(make_sun_search, radians_once) {
    const eb::sun_search s = sunrise_search({2013, 3, 20}, 35.5, -135.25);
    EXPECT_EQ(double_bits(s.latitude), double_bits(35.5 * 0.017453292222222222));
    EXPECT_EQ(double_bits(s.longitude), double_bits(-135.25 * 0.017453292222222222));
    EXPECT_EQ(double_bits(s.target), double_bits(-0.9 * 0.017453292222222222));
    EXPECT_EQ(eb::sunrise_altitude_deg, -0.9);
    EXPECT_EQ(s.zone, 9.0);
}

// Neighbouring days give sunrises about a minute apart, across the leap day
// and across the year end (where the first nine hours are UT hours of the
// previous year).
TEST(sun_times, no_jump_at_leap_day_or_year_end) {
    struct {
        int32_t y1, m1, d1, y2, m2, d2;
    } pairs[] = {
        {2012, 2, 29, 2012, 3, 1},
        {2012, 12, 31, 2013, 1, 1},
        {2013, 2, 28, 2013, 3, 1},
        {2023, 12, 31, 2023, 13, 1},
    };
    for (const auto &p : pairs) {
        const double lat = 35.0, lon = 135.0;
        float r1, s1, r2, s2;
        eb::sun_day sun;
        eb::sun_times(sun, &p.y1, &p.m1, &p.d1, &lat, &lon, &r1, &s1);
        eb::sun_times(sun, &p.y2, &p.m2, &p.d2, &lat, &lon, &r2, &s2);
        EXPECT_LT(std::fabs(r2 - r1), 1.5f) << p.y1 << "-" << p.m1 << "-" << p.d1;
        EXPECT_LT(std::fabs(s2 - s1), 1.5f) << p.y1 << "-" << p.m1 << "-" << p.d1;
    }
}

// A bracket whose ends have equal values (here: the same hour twice) returns
// its lower end instead of dividing 0 by 0.
TEST(refine_crossing, equal_end_values_return_the_lower_end) {
    const eb::sun_search s = sunrise_search({2013, 3, 20}, 34.4, 131.8);
    const double f = eb::altitude_offset(s, -3.0);
    int steps = -1;
    const double r = eb::refine_crossing(s, {-3.0, f}, {-3.0, f}, &steps);
    EXPECT_EQ(r, -3.0);
    EXPECT_EQ(steps, 0);
}

// A NaN position makes every value NaN; the step bound ends the refinement.
TEST(refine_crossing, nan_values_stop_at_the_step_bound) {
    const eb::sun_search s = sunrise_search({2013, 3, 20}, std::numeric_limits<double>::quiet_NaN(), 131.8);
    int steps = 0;
    const double r = eb::refine_crossing(s, {-3.0, eb::altitude_offset(s, -3.0)}, {-2.0, eb::altitude_offset(s, -2.0)},
                                         &steps);
    EXPECT_TRUE(std::isnan(r));
    EXPECT_EQ(steps, eb::refine_step_limit);
}

// Steps taken by the false-position refinement over every latitude from
// 89 S to 89 N and a day in every week of a year, at three longitudes: the
// slowest crossings (shallow, near the polar circles) stay far below the
// step bound.
TEST(refine_crossing, step_counts_stay_far_below_the_bound) {
    int most = 0, total = 0, crossings = 0;
    for (int lat = -89; lat <= 89; ++lat) {
        for (double lon : {-135.0, 0.0, 135.0}) {
            for (int32_t day = 1; day <= 365; day += 7) {
                const eb::sun_search s = sunrise_search({2013, 1, day}, lat, lon);
                for_each_hour(s, [&](double x1, double f1, double x2, double f2) {
                    if (f1 * f2 > 0.0) return;
                    int steps = 0;
                    eb::refine_crossing(s, {x1, f1}, {x2, f2}, &steps);
                    most = std::max(most, steps);
                    total += steps;
                    ++crossings;
                });
            }
        }
    }
    std::printf("refine_crossing: %d crossings, mean %.2f steps, most %d (bound %d)\n", crossings,
                static_cast<double>(total) / crossings, most, eb::refine_step_limit);
    EXPECT_LE(most * 4, eb::refine_step_limit);
}

TEST(rise_set, nan_position_finds_nothing) {
    const eb::rise_set_fractions f = eb::rise_set(
        sunrise_search({2013, 3, 20}, std::numeric_limits<double>::quiet_NaN(), 0.0));
    EXPECT_EQ(f.rise, -1.0);
    EXPECT_EQ(f.set, -1.0);
}

// A lower target altitude (civil twilight, -7.23 degrees) is crossed earlier
// in the morning and later in the evening.
TEST(rise_set, twilight_is_earlier_and_later) {
    const eb::rise_set_fractions sun = eb::rise_set(sunrise_search({2013, 3, 20}, 35.0, 135.0));
    const eb::rise_set_fractions twilight = eb::rise_set(eb::make_sun_search({2013, 3, 20}, 35.0, 135.0, -7.23, 9.0));
    EXPECT_LT(twilight.rise, sun.rise);
    EXPECT_GT(twilight.set, sun.set);
    // About 27 minutes of twilight at 35 degrees in March.
    EXPECT_NEAR((sun.rise - twilight.rise) * 1440.0, 27.0, 4.0);
}

namespace {

// The scan without shortcuts: both ends of every hour evaluated afresh and
// each bracket refined from them.
eb::rise_set_fractions plain_scan(const eb::sun_search &s) {
    eb::rise_set_fractions out{-1.0, -1.0};
    for_each_hour(s, [&](double x1, double f1, double x2, double f2) {
        const double product = f1 * f2;
        if (product > 0.0 || std::isnan(product)) return;
        int steps;
        const double r = eb::refine_crossing(s, {x1, f1}, {x2, f2}, &steps);
        (f2 > f1 ? out.rise : out.set) = (r + s.zone) / 24.0;
    });
    return out;
}

}  // namespace

// The scan reuses each hour's end value as the next hour's start: the same
// bits as evaluating every value afresh.  With zone 1/3 some hour starts
// (3, 5, 9 and 17) are not the previous hour's end as a double, and are
// evaluated afresh.
TEST(rise_set, reused_values_give_the_plain_scan_bits) {
    int compared = 0;
    for (double zone : {9.0, 5.5, -3.7, 1.0 / 3.0}) {
        for (double lat_deg = -75.0; lat_deg <= 75.0; lat_deg += 15.0) {
            for (double lon_deg : {-170.0, -45.0, 0.0, 135.0}) {
                for (int32_t day = 1; day <= 28; day += 9) {
                    for (int32_t month = 1; month <= 12; month += 1) {
                        const eb::sun_search s = eb::make_sun_search({2013, month, day}, lat_deg, lon_deg, -0.8333,
                                                                     zone);
                        const eb::rise_set_fractions got = eb::rise_set(s);
                        const eb::rise_set_fractions want = plain_scan(s);
                        ++compared;
                        ASSERT_TRUE(double_bits(got.rise) == double_bits(want.rise) &&
                                    double_bits(got.set) == double_bits(want.set))
                            << "zone " << zone << " lat " << lat_deg << " lon " << lon_deg << " " << month << "/" << day
                            << ": rise got " << got.rise << " want " << want.rise << ", set got " << got.set << " want "
                            << want.set;
                    }
                }
            }
        }
    }
    EXPECT_EQ(compared, 4 * 11 * 4 * 4 * 12);
}
