// What the export yields for each kind of malformed input, one test per row
// of the README's "Malformed input" table, each under its own label.
//
// Most rows are stated as an equivalence: the malformed call gives the same
// bits as a well-formed one (month 0 and January), or the same values to
// within the rounding of the module's inexact pi (latitude 95 and 85 on the
// opposite meridian).  The rest state the defined value itself.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>

#include "common/int32_ops.h"
#include "ebbon.h"
#include "forms/forms.h"
#include "math/cosine.h"
#include "sun/sun.h"
#include "support/module_test.h"
#include "tide/tide.h"

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();

using test_support::osaka_bay;

using test_support::float_bits;

struct harmonics {
    float amplitudes[60];
    float phase_lags[60];
};

// Every constituent present.
harmonics full_set() {
    harmonics h;
    test_support::fill_every_constituent(h.amplitudes, h.phase_lags);
    return h;
}

// S2 (index 35) alone, amplitude 1, every phase lag 0.
harmonics s2_alone() {
    harmonics h{};
    h.amplitudes[35] = 1.0f;
    return h;
}

struct outcome {
    float heights[1440];
    float sunrise, sunset;
};

outcome predict(ebbon_date date, ebbon_station station, const harmonics &h = full_set()) {
    outcome out;
    ebbon(&date, &station, h.amplitudes, h.phase_lags, out.heights);
    out.sunrise = station.sunrise;
    out.sunset = station.sunset;
    return out;
}

::testing::AssertionResult same_heights(const outcome &got, const outcome &want) {
    for (int m = 0; m < 1440; ++m) {
        if (float_bits(got.heights[m]) != float_bits(want.heights[m])) {
            return ::testing::AssertionFailure()
                   << "height " << m << ": got " << std::hexfloat << got.heights[m] << " (0x" << std::hex
                   << float_bits(got.heights[m]) << "), want " << std::hexfloat << want.heights[m] << " (0x" << std::hex
                   << float_bits(want.heights[m]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_sun(const outcome &got, const outcome &want) {
    if (float_bits(got.sunrise) != float_bits(want.sunrise) || float_bits(got.sunset) != float_bits(want.sunset)) {
        return ::testing::AssertionFailure() << std::setprecision(9) << "sunrise, sunset: got " << got.sunrise << ", "
                                             << got.sunset << "; want " << want.sunrise << ", " << want.sunset;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_bits(const outcome &got, const outcome &want) {
    ::testing::AssertionResult h = same_heights(got, want);
    return h ? same_sun(got, want) : h;
}

// Sun times that agree to within the one second a truncation can cost.
::testing::AssertionResult sun_within_a_second(const outcome &got, const outcome &want) {
    const float second = 1.0f / 60.0f + 1e-4f;
    if (std::fabs(got.sunrise - want.sunrise) > second || std::fabs(got.sunset - want.sunset) > second) {
        return ::testing::AssertionFailure() << std::setprecision(9) << "sunrise, sunset: got " << got.sunrise << ", "
                                             << got.sunset << "; want " << want.sunrise << ", " << want.sunset;
    }
    return ::testing::AssertionSuccess();
}

bool sun_field_valid(float minutes) { return minutes == -1440.0f || (minutes >= 0.0f && minutes < 1440.0f); }

}  // namespace

TEST(malformed_input, month_below_1_is_january) {
    const outcome january = predict({2024, 1, 15}, osaka_bay);
    for (int32_t month : {0, -7, INT32_MIN}) {
        EXPECT_TRUE(same_bits(predict({2024, month, 15}, osaka_bay), january)) << "month " << month;
    }
}

// Month 13 day 1 and 32 December are the same day in both subsystems, and
// both are the day after 31 December.
TEST(malformed_input, month_13_is_the_day_after_31_december) {
    for (int32_t year : {2023, 2024}) {
        const outcome month_13 = predict({year, 13, 1}, osaka_bay);
        EXPECT_TRUE(same_bits(month_13, predict({year, 12, 32}, osaka_bay))) << year;
        // The next 1 January counts from the next year, with the yearly rates
        // of the astronomical arguments and the next year's Delta T, so it
        // agrees only closely.
        const outcome next_january = predict({year + 1, 1, 1}, osaka_bay);
        EXPECT_TRUE(sun_within_a_second(month_13, next_january)) << year;
        for (int m = 0; m < 1440; m += 60) {
            EXPECT_NEAR(month_13.heights[m], next_january.heights[m], 0.05) << year << " minute " << m;
        }
    }
}

TEST(malformed_input, month_above_13_counts_no_further_month) {
    const outcome month_13 = predict({2024, 13, 1}, osaka_bay);
    for (int32_t month : {14, 1000, INT32_MAX}) {
        EXPECT_TRUE(same_bits(predict({2024, month, 1}, osaka_bay), month_13)) << "month " << month;
    }
}

TEST(malformed_input, day_outside_the_month_continues_the_count) {
    struct {
        const char *label;
        ebbon_date malformed, same_day;
    } cases[] = {
        {"day 0 of March 2024 is 29 February", {2024, 3, 0}, {2024, 2, 29}},
        {"day 32 of January is 1 February", {2023, 1, 32}, {2023, 2, 1}},
        {"day 400 of January 2023 is day 66 of December", {2023, 1, 400}, {2023, 12, 66}},
        {"day -400 of June 2023 is day -249 of January", {2023, 6, -400}, {2023, 1, -249}},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(same_bits(predict(c.malformed, osaka_bay), predict(c.same_day, osaka_bay))) << c.label;
    }
}

// The tide's day count wraps in 32 bits: day INT32_MAX of March 2023 is day
// INT32_MIN + 58 of January for the tide.  The sun forms its day count in
// double precision, where the two differ by 2^32 days.
TEST(malformed_input, day_near_the_int32_limits_wraps_in_the_tide_count) {
    const outcome march = predict({2023, 3, INT32_MAX}, osaka_bay);
    const outcome january = predict({2023, 1, INT32_MIN + 58}, osaka_bay);
    EXPECT_TRUE(same_heights(march, january));
    for (const outcome *o : {&march, &january}) {
        EXPECT_TRUE(sun_field_valid(o->sunrise)) << o->sunrise;
        EXPECT_TRUE(sun_field_valid(o->sunset)) << o->sunset;
    }
}

// Year INT32_MAX: year + 3 wraps to INT32_MIN + 2, so the leap-day count
// L = (year + 3) / 4 - 500 is -536871411, not the +536871411 of wide
// arithmetic; the call completes with finite heights and valid sun fields.
TEST(malformed_input, year_at_the_int32_limits_wraps) {
    const eb::astro_arguments a = eb::astronomical_arguments(INT32_MAX, 0);
    const double y = static_cast<double>(INT32_MAX - 2000);
    const double d = -536871411.0;
    EXPECT_EQ(a.s, (211.728 + 129.38471 * y) + 13.176396 * d) << std::hexfloat << a.s;
    for (int32_t year : {INT32_MAX, INT32_MIN}) {
        const outcome o = predict({year, 6, 21}, osaka_bay);
        for (int m = 0; m < 1440; ++m) ASSERT_TRUE(std::isfinite(o.heights[m])) << year << " " << m;
        EXPECT_TRUE(sun_field_valid(o.sunrise)) << year << " " << o.sunrise;
        EXPECT_TRUE(sun_field_valid(o.sunset)) << year << " " << o.sunset;
        EXPECT_TRUE(same_bits(predict({year, 6, 21}, osaka_bay), o)) << year;
    }
}

// The x86 conversion's answer for NaN and for values outside the int32
// range.  Year INT32_MAX is such a case in the sun's day count: (year - 1901)
// * 365.25 is 7.8e11 days, so the days before the year count INT32_MIN.
TEST(malformed_input, out_of_range_conversion_gives_int32_min) {
    struct {
        double x;
        int32_t want;
    } cases[] = {
        {std::nan(""), INT32_MIN},
        {HUGE_VAL, INT32_MIN},
        {-HUGE_VAL, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {1e300, INT32_MIN},
        {2147483647.9, INT32_MAX},
        {-2147483648.9, INT32_MIN},
        {-0.5, 0},
        {-7.99, -7},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(eb::trunc_to_int32(c.x), c.want) << std::hexfloat << c.x;
    }
    const double got = eb::julian_centuries(INT32_MAX, 1, 1, 0.0);
    const double delta_t = eb::delta_t_minutes(INT32_MAX);
    const double want = ((delta_t / 60.0 + 0.0) / 24.0 + (0.0 + static_cast<double>(INT32_MIN)) + 1.0 - 36160.5) /
                        36525.0;
    EXPECT_EQ(got, want) << std::hexfloat << got << " want " << want;
}

// One not-a-number constant spoils every height, even one of a constituent
// whose amplitude is 0; the sun times are those of the finite day.
TEST(malformed_input, nan_amplitude_phase_lag_or_mean_level_makes_every_height_nan) {
    const outcome finite = predict({2024, 3, 1}, osaka_bay);
    struct {
        const char *label;
        harmonics (*base)();
        int index;
        bool lag;
        float value;
    } cases[] = {
        {"NaN amplitude of Mm", full_set, 2, false, nan_f},
        {"NaN amplitude of M2", full_set, 30, false, nan_f},
        {"NaN amplitude of S2, the only constituent", s2_alone, 35, false, nan_f},
        {"NaN phase lag of S2", full_set, 35, true, nan_f},
        {"infinite phase lag of K1", full_set, 16, true, inf_f},
        {"NaN phase lag of Sa, amplitude 0", s2_alone, 0, true, nan_f},
        {"NaN phase lag of Q1, amplitude 0", s2_alone, 7, true, nan_f},
        {"NaN mean level", full_set, -1, false, nan_f},
        {"NaN mean level, S2 alone", s2_alone, -1, false, nan_f},
    };
    for (const auto &c : cases) {
        harmonics h = c.base();
        ebbon_station station = osaka_bay;
        if (c.index < 0) {
            station.mean_level = c.value;
        } else {
            (c.lag ? h.phase_lags : h.amplitudes)[c.index] = c.value;
        }
        const outcome o = predict({2024, 3, 1}, station, h);
        for (int m = 0; m < 1440; ++m) ASSERT_TRUE(std::isnan(o.heights[m])) << c.label << " " << m;
        EXPECT_TRUE(same_sun(o, finite)) << c.label;
    }
}

// An infinite amplitude gives infinite heights with the sign of the cosine:
// the module's cosine is never exactly 0, so no infinity meets a zero.
TEST(malformed_input, infinite_amplitude_gives_infinite_heights) {
    ebbon_station station = osaka_bay;
    station.mean_level = 0.0f;
    const outcome unit = predict({2024, 3, 1}, station, s2_alone());
    harmonics h = s2_alone();
    h.amplitudes[35] = inf_f;
    const outcome o = predict({2024, 3, 1}, station, h);
    for (int m = 0; m < 1440; ++m) {
        ASSERT_TRUE(std::isinf(o.heights[m])) << m << ": " << o.heights[m];
        ASSERT_EQ(std::signbit(o.heights[m]), std::signbit(unit.heights[m]))
            << m << ": " << o.heights[m] << " for a unit height of " << unit.heights[m];
    }
}

// Heights beyond the float range round to infinity when stored.
TEST(malformed_input, height_beyond_the_float_range_is_infinite) {
    harmonics h = s2_alone();
    h.amplitudes[35] = FLT_MAX;
    ebbon_station station = osaka_bay;
    station.mean_level = FLT_MAX;
    const outcome o = predict({2024, 3, 1}, station, h);
    EXPECT_EQ(o.heights[0], inf_f) << "FLT_MAX + FLT_MAX at 00:00";
    EXPECT_TRUE(std::isfinite(o.heights[360])) << "FLT_MAX - FLT_MAX at 06:00: " << o.heights[360];
    for (int m = 0; m < 1440; ++m) ASSERT_FALSE(std::isnan(o.heights[m])) << m;
}

// A latitude that is NaN or infinite makes every altitude NaN: no sunrise,
// no sunset.  The tide does not depend on the latitude at all.
TEST(malformed_input, nan_or_infinite_latitude_gives_no_sunrise_or_sunset) {
    const outcome finite = predict({2024, 3, 1}, osaka_bay);
    const ebbon_station stations[] = {
        {nan_f, 30.0f, 135.0f, 0.0f, 150.0f, 0.0f, 0.0f},
        {35.0f, nan_f, 135.0f, 0.0f, 150.0f, 0.0f, 0.0f},
        {inf_f, 0.0f, 135.0f, 0.0f, 150.0f, 0.0f, 0.0f},
        {-inf_f, 0.0f, 135.0f, 0.0f, 150.0f, 0.0f, 0.0f},
    };
    for (const ebbon_station &s : stations) {
        const outcome o = predict({2024, 3, 1}, s);
        EXPECT_EQ(o.sunrise, -1440.0f) << s.lat_deg << " " << s.lat_min;
        EXPECT_EQ(o.sunset, -1440.0f) << s.lat_deg << " " << s.lat_min;
        EXPECT_TRUE(same_heights(o, finite)) << s.lat_deg << " " << s.lat_min;
    }
}

// A longitude that is NaN or infinite reaches the phase argument of every
// constituent of species 1 to 6 and every altitude.
TEST(malformed_input, nan_or_infinite_longitude_gives_nan_heights_and_no_sun) {
    for (float lon : {nan_f, inf_f, -inf_f}) {
        ebbon_station s = osaka_bay;
        s.lon_min = lon;
        const outcome o = predict({2024, 3, 1}, s);
        for (int m = 0; m < 1440; ++m) ASSERT_TRUE(std::isnan(o.heights[m])) << lon << " " << m;
        EXPECT_EQ(o.sunrise, -1440.0f) << lon;
        EXPECT_EQ(o.sunset, -1440.0f) << lon;
    }
}

// A latitude beyond a pole goes through the same formulas: 90 + x is the
// latitude 90 - x on the opposite meridian, to within the rounding of the
// module's inexact pi, and likewise in the south.
TEST(malformed_input, latitude_beyond_a_pole_mirrors_across_it) {
    struct {
        float beyond, mirrored;
    } cases[] = {{95.0f, 85.0f}, {120.0f, 60.0f}, {-150.0f, -30.0f}};
    for (const auto &c : cases) {
        for (ebbon_date date : {ebbon_date{2013, 3, 20}, ebbon_date{2013, 9, 1}}) {
            const outcome beyond = predict(date, {c.beyond, 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f});
            const outcome mirrored = predict(date, {c.mirrored, 0.0f, -45.0f, 0.0f, 0.0f, 0.0f, 0.0f});
            EXPECT_TRUE(sun_within_a_second(beyond, mirrored)) << c.beyond << " " << date.month << "-" << date.day;
        }
    }
}

// A longitude beyond +-180 is used as it is: 135 + 360 and 135 agree to
// within the rounding of the module's inexact pi.
TEST(malformed_input, longitude_beyond_180_is_used_as_it_is) {
    const outcome base = predict({2024, 3, 1}, osaka_bay);
    ebbon_station s = osaka_bay;
    s.lon_deg = 495.0f;
    const outcome turned = predict({2024, 3, 1}, s);
    EXPECT_TRUE(sun_within_a_second(turned, base));
    for (int m = 0; m < 1440; ++m) {
        ASSERT_NEAR(turned.heights[m], base.heights[m], 1e-3) << m;
    }
}

// Subnormal floats are used as they are, never flushed to zero: with no
// tide, every height is exactly the smallest subnormal mean level.
TEST(malformed_input, subnormal_inputs_are_not_flushed_to_zero) {
    harmonics none{};
    ebbon_station s = osaka_bay;
    s.mean_level = std::numeric_limits<float>::denorm_min();
    const outcome o = predict({2024, 3, 1}, s, none);
    for (int m = 0; m < 1440; ++m) ASSERT_EQ(float_bits(o.heights[m]), 0x00000001u) << m;
}

// Huge longitudes make the hour angle jump in steps far larger than a
// crossing's width: a bracket's sign change has no root, the false position
// never meets its tolerance and stops at the step bound, inside the bracket.
TEST(malformed_input, crossing_without_a_root_stops_at_the_step_bound) {
    const eb::sun_search search = test_support::sunrise_search({2024, 3, 1}, 35.0, 3.65952998e17);
    int bounded = 0;
    test_support::for_each_hour(search, [&](double x1, double f1, double x2, double f2) {
        if (f1 * f2 > 0.0) return;
        int steps = 0;
        const double r = eb::refine_crossing(search, {x1, f1}, {x2, f2}, &steps);
        EXPECT_GE(r, x1);
        EXPECT_LE(r, x2);
        EXPECT_LE(steps, eb::refine_step_limit);
        if (steps == eb::refine_step_limit) ++bounded;
    });
    EXPECT_GT(bounded, 0) << "no bracket reached the step bound";
    const outcome o = predict({2024, 3, 1}, {35.0f, 0.0f, 3.65952998e17f, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(sun_field_valid(o.sunrise)) << o.sunrise;
    EXPECT_TRUE(sun_field_valid(o.sunset)) << o.sunset;
}

// NaNs with different payloads in an even and an odd constituent: every
// height is NaN with every form of the cosine, but which payload survives
// the sum of the two partial sums is the compiler's choice of operand order
// and differs between the scalar and the vector forms, so it is not part of
// the result.
TEST(malformed_input, nan_payloads_are_not_part_of_the_result) {
    harmonics h = full_set();
    uint32_t payloads[2] = {0xffff4060u, 0xffffffffu};
    std::memcpy(&h.amplitudes[51], &payloads[0], sizeof(float));
    std::memcpy(&h.amplitudes[52], &payloads[1], sizeof(float));
    const eb::form_id chosen = eb::active_form();
    for (int p = 0; p < eb::form_count; ++p) {
        const eb::form_id form = static_cast<eb::form_id>(p);
        if (!eb::force_form(form)) continue;
        const outcome o = predict({2013, 12, 21}, osaka_bay, h);
        eb::force_form(chosen);
        for (int m = 0; m < 1440; ++m) {
            ASSERT_TRUE(std::isnan(o.heights[m])) << eb::form_name(form) << " minute " << m;
        }
    }
}
