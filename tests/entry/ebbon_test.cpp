// The export: what it reads, what it writes, and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "dll_hosts/golden_days.h"
#include "ebbon.h"
#include "ebbon_core.h"
#include "entry/entry.h"
#include "forms/forms.h"
#include "sun/sun.h"
#include "support/module_test.h"
#include "tide/tide.h"

using test_support::float_bits;
using test_support::float_from_bits;
using test_support::full_day;

namespace {

::testing::AssertionResult same_outputs(const full_day &got, const full_day &want) {
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        if (float_bits(got.heights[m]) != float_bits(want.heights[m])) {
            return ::testing::AssertionFailure()
                   << "height " << m << ": got " << std::hexfloat << got.heights[m] << ", want " << want.heights[m];
        }
    }
    if (float_bits(got.station.sunrise) != float_bits(want.station.sunrise) ||
        float_bits(got.station.sunset) != float_bits(want.station.sunset)) {
        return ::testing::AssertionFailure()
               << std::hexfloat << "sunrise, sunset: got " << got.station.sunrise << ", " << got.station.sunset
               << "; want " << want.station.sunrise << ", " << want.station.sunset;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Degrees and minutes reach both subsystems as degrees + minutes / 60: each
// pair gives the bits of its sum given as whole degrees (every sum here is
// a float).
TEST(ebbon, position_is_degrees_plus_minutes_over_60) {
    struct {
        float deg, min, sum;
    } cases[] = {
        {35.0f, 30.0f, 35.5f},
        {-35.0f, -30.0f, -35.5f},
        {-35.0f, 30.0f, -34.5f},
        {134.0f, 60.0f, 135.0f},
    };
    for (const auto &c : cases) {
        for (bool latitude : {false, true}) {
            float ebbon_station::*deg = latitude ? &ebbon_station::lat_deg : &ebbon_station::lon_deg;
            float ebbon_station::*min = latitude ? &ebbon_station::lat_min : &ebbon_station::lon_min;
            full_day split, whole;
            split.station.*deg = c.deg;
            split.station.*min = c.min;
            whole.station.*deg = c.sum;
            whole.station.*min = 0.0f;
            split.run();
            whole.run();
            EXPECT_TRUE(same_outputs(split, whole)) << (latitude ? "latitude " : "longitude ") << c.deg << " " << c.min;
        }
    }
}

// Inputs stay as they were, bit for bit (NaN payloads included); every
// output is written whatever it held.
TEST(ebbon, writes_all_outputs_and_only_outputs) {
    full_day d;
    d.station.mean_level = float_from_bits(0x7fc01234u);  // a NaN with a payload
    const float sentinel = float_from_bits(0x7f8a5a5au);  // a signalling NaN
    for (float &h : d.heights) h = sentinel;
    d.station.sunrise = sentinel;
    d.station.sunset = sentinel;
    const ebbon_station before = d.station;
    float amplitudes_before[60], lags_before[60];
    std::memcpy(amplitudes_before, d.amplitudes, sizeof amplitudes_before);
    std::memcpy(lags_before, d.phase_lags, sizeof lags_before);
    d.run();
    EXPECT_EQ(std::memcmp(&before, &d.station, offsetof(ebbon_station, sunrise)), 0);
    EXPECT_EQ(std::memcmp(amplitudes_before, d.amplitudes, sizeof amplitudes_before), 0);
    EXPECT_EQ(std::memcmp(lags_before, d.phase_lags, sizeof lags_before), 0);
    EXPECT_NE(float_bits(d.station.sunrise), float_bits(sentinel));
    EXPECT_NE(float_bits(d.station.sunset), float_bits(sentinel));
    for (int m = 0; m < 1440; ++m) ASSERT_NE(float_bits(d.heights[m]), float_bits(sentinel)) << m;

    d.station.mean_level = 150.0f;
    d.run();
    for (int m = 0; m < 1440; ++m) ASSERT_FALSE(std::isnan(d.heights[m])) << m;
}

// A call depends on nothing an earlier call left behind.
TEST(ebbon, repeated_call_is_bit_identical) {
    full_day first;
    first.run();
    full_day other;
    other.date = {1987, 11, 30};
    other.station = {-60.0f, -10.0f, -20.0f, -5.0f, -3.0f, 0.0f, 0.0f};
    other.run();
    full_day again;
    again.run();
    EXPECT_TRUE(same_outputs(again, first));
}

// The module's routines behind the export (the day count, the day's
// equilibrium arguments, the synthesis and the sun search) and the hosts'
// sun search of ebbon_core.h, given each golden day's inputs, give its
// golden bits.  The position reaches them as degrees + minutes / 60, the
// widening the header states.
TEST(ebbon, its_routines_give_the_golden_bits) {
    for (int i = 0; i < golden_day_count; ++i) {
        const golden_day &g = golden_days[i];
        ebbon_date date;
        ebbon_station station;
        float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
        golden_day_inputs(&g, &date, &station, amplitudes, phase_lags);
        eb::tide_day tide;
        for (int c = 0; c < eb::constituent_count; ++c) {
            tide.amplitude[c] = static_cast<double>(amplitudes[c]);
            tide.phase_lag[c] = static_cast<double>(phase_lags[c]);
        }
        const double latitude = static_cast<double>(station.lat_deg) + static_cast<double>(station.lat_min) / 60.0;
        const double longitude = static_cast<double>(station.lon_deg) + static_cast<double>(station.lon_min) / 60.0;
        tide.station_longitude = longitude;
        const int32_t day_number = eb::day_of_year(date.year, date.month, date.day);
        eb::equilibrium_arguments(tide, &date.year, &day_number);
        float heights[EBBON_MINUTES];
        eb::synthesize_heights(tide, static_cast<double>(station.mean_level), heights);
        eb::sun_day sun;
        eb::sun_times(sun, &date.year, &date.month, &date.day, &latitude, &longitude, &station.sunrise,
                      &station.sunset);
        EXPECT_EQ(golden_day_differences(&g, &station, heights, 4), 0) << "case " << g.number << ": " << g.note;
        // The host's sun search at the module's zone.
        float rise, set;
        ebbon_core::sun_times_at(&date, latitude, longitude, EBBON_ZONE_MINUTES, &rise, &set);
        EXPECT_EQ(float_bits(rise), g.sunrise) << "case " << g.number << ": sun_times_at's sunrise " << rise;
        EXPECT_EQ(float_bits(set), g.sunset) << "case " << g.number << ": sun_times_at's sunset " << set;
    }
}

TEST(ebbon, sun_fields) {
    full_day d;
    d.date = {2013, 12, 21};
    d.station = {35.0f, 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    d.run();
    EXPECT_EQ(d.station.sunrise, 423.0f + 37.0f / 60.0f);
    EXPECT_EQ(d.station.sunset, 1012.0f + 27.0f / 60.0f);
    d.station.lat_deg = 70.0f;
    d.run();
    EXPECT_EQ(d.station.sunrise, -1440.0f);
    EXPECT_EQ(d.station.sunset, -1440.0f);
}

// Dates far outside the calendar give defined results (integer steps wrap,
// out-of-range conversions give INT32_MIN): finite harmonic constants give
// finite heights, each sun field is -1440 or a time of the day, the inputs
// are unchanged, and nothing is written beside the outputs.
TEST(ebbon, extreme_dates_keep_the_documented_outputs) {
    const ebbon_date dates[] = {
        {INT32_MAX, 12, 31},          {INT32_MIN, 1, 1},      {2024, INT32_MIN, INT32_MIN},
        {2024, INT32_MAX, INT32_MAX}, {-2000000000, 13, 400},
    };
    const uint32_t guard = 0x7fa5a5a5u;  // a signalling NaN the module never writes
    for (const ebbon_date &date : dates) {
        full_day d;
        d.date = date;
        struct {
            float before[4];
            ebbon_station station;
            float after[4];
        } station_block;
        float heights_block[4 + EBBON_MINUTES + 4];
        for (float &g : heights_block) g = float_from_bits(guard);
        for (float &g : station_block.before) g = float_from_bits(guard);
        for (float &g : station_block.after) g = float_from_bits(guard);
        station_block.station = d.station;
        const full_day input = d;
        ebbon(&d.date, &station_block.station, d.amplitudes, d.phase_lags, heights_block + 4);
        const std::string label = std::to_string(date.year) + " " + std::to_string(date.month) + " " +
                                  std::to_string(date.day);
        for (int m = 0; m < EBBON_MINUTES; ++m) {
            ASSERT_TRUE(std::isfinite(heights_block[4 + m]))
                << label << " minute " << m << ": " << heights_block[4 + m];
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(float_bits(heights_block[k]), guard) << label << " before the heights";
            EXPECT_EQ(float_bits(heights_block[4 + EBBON_MINUTES + k]), guard) << label << " after the heights";
            EXPECT_EQ(float_bits(station_block.before[k]), guard) << label << " before the station";
            EXPECT_EQ(float_bits(station_block.after[k]), guard) << label << " after the station";
        }
        for (float minutes : {station_block.station.sunrise, station_block.station.sunset}) {
            EXPECT_TRUE(minutes == -1440.0f || (minutes >= 0.0f && minutes < 1440.0f))
                << label << ": sun field " << minutes;
        }
        EXPECT_EQ(std::memcmp(&station_block.station, &input.station, offsetof(ebbon_station, sunrise)), 0) << label;
        EXPECT_EQ(std::memcmp(&d.date, &input.date, sizeof d.date), 0) << label;
        EXPECT_EQ(std::memcmp(d.amplitudes, input.amplitudes, sizeof d.amplitudes), 0) << label;
        EXPECT_EQ(std::memcmp(d.phase_lags, input.phase_lags, sizeof d.phase_lags), 0) << label;
    }
}

// Blocks at any address: each block 1, 2 or 3 bytes past an aligned one
// gives the bits of the aligned call (and nothing undefined, which the
// sanitizer build of this test checks).
TEST(ebbon, blocks_at_any_address_give_the_aligned_bits) {
    full_day aligned;
    aligned.run();
    for (std::size_t shift = 1; shift <= 3; ++shift) {
        alignas(16) unsigned char buffer[16 + sizeof(ebbon_date) + sizeof(ebbon_station) +
                                         2 * sizeof aligned.amplitudes + sizeof aligned.heights + 5 * 3];
        unsigned char *at = buffer + shift;
        unsigned char *date = at;
        unsigned char *station = date + sizeof(ebbon_date) + shift;
        unsigned char *amplitudes = station + sizeof(ebbon_station) + shift;
        unsigned char *lags = amplitudes + sizeof aligned.amplitudes + shift;
        unsigned char *heights = lags + sizeof aligned.phase_lags + shift;
        const full_day input;
        std::memcpy(date, &input.date, sizeof input.date);
        std::memcpy(station, &input.station, sizeof input.station);
        std::memcpy(amplitudes, input.amplitudes, sizeof input.amplitudes);
        std::memcpy(lags, input.phase_lags, sizeof input.phase_lags);
        ebbon(reinterpret_cast<const ebbon_date *>(date), reinterpret_cast<ebbon_station *>(station),
              reinterpret_cast<const float *>(amplitudes), reinterpret_cast<const float *>(lags),
              reinterpret_cast<float *>(heights));
        float out[1440];
        std::memcpy(out, heights, sizeof out);
        for (int m = 0; m < 1440; ++m)
            ASSERT_EQ(float_bits(out[m]), float_bits(aligned.heights[m])) << "shift " << shift << " minute " << m;
        ebbon_station s;
        std::memcpy(&s, station, sizeof s);
        EXPECT_EQ(float_bits(s.sunrise), float_bits(aligned.station.sunrise)) << shift;
        EXPECT_EQ(float_bits(s.sunset), float_bits(aligned.station.sunset)) << shift;
        EXPECT_EQ(float_bits(s.mean_level), float_bits(input.station.mean_level)) << shift;
    }
}
