// The export: what it reads, what it writes, and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ebbon.h"
#include "sun/sun.h"
#include "tide/tide.h"

namespace {

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float from_bits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A day with every constituent present.
struct full_day {
    ebbon_date date{2024, 3, 1};
    ebbon_station station{35.0f, 30.0f, 135.0f, 0.0f, 150.0f, 0.0f, 0.0f};
    float amplitudes[60];
    float phase_lags[60];
    float heights[1440];
    full_day() {
        for (int i = 0; i < 60; ++i) {
            amplitudes[i] = 1.0f + 0.5f * static_cast<float>(i % 7);
            phase_lags[i] = 6.0f * static_cast<float>(i);
        }
    }
    void run() { ebbon(&date, &station, amplitudes, phase_lags, heights); }
};

}  // namespace

TEST(ebbon, position_and_station_longitude) {
    struct { float deg, min; double want; } cases[] = {
        {135.0f, 0.0f, 135.0}, {35.0f, 30.0f, 35.5}, {-35.0f, -30.0f, -35.5}, {-35.0f, 30.0f, -34.5},
    };
    for (const auto &c : cases) {
        full_day d;
        d.station.lon_deg = c.deg;
        d.station.lon_min = c.min;
        d.run();
        EXPECT_EQ(eb::station_longitude, c.want) << c.deg << " " << c.min;
    }
    // The latitude reaches the sun search as degrees + minutes / 60.
    full_day d;
    d.station.lat_deg = -35.0f;
    d.station.lat_min = -30.0f;
    d.run();
    float rise, set;
    const double lat = -35.5, lon = 135.0;
    eb::sun_times(&d.date.year, &d.date.month, &d.date.day, &lat, &lon, &rise, &set);
    EXPECT_EQ(bits(d.station.sunrise), bits(rise));
    EXPECT_EQ(bits(d.station.sunset), bits(set));
}

// Inputs stay as they were, bit for bit (NaN payloads included); every
// output is written whatever it held.
TEST(ebbon, writes_all_outputs_and_only_outputs) {
    full_day d;
    d.station.mean_level = from_bits(0x7fc01234u);  // a NaN with a payload
    const float sentinel = from_bits(0x7f8a5a5au);  // a signalling NaN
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
    EXPECT_NE(bits(d.station.sunrise), bits(sentinel));
    EXPECT_NE(bits(d.station.sunset), bits(sentinel));
    for (int m = 0; m < 1440; ++m) ASSERT_NE(bits(d.heights[m]), bits(sentinel)) << m;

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
    eb::station_longitude = 1e300;
    for (double &s : eb::speed) s = -1.0;
    full_day again;
    again.run();
    EXPECT_EQ(std::memcmp(first.heights, again.heights, sizeof first.heights), 0);
    EXPECT_EQ(bits(first.station.sunrise), bits(again.station.sunrise));
    EXPECT_EQ(bits(first.station.sunset), bits(again.station.sunset));
}

// The entry performs the same stages as equilibrium_arguments.
TEST(ebbon, agrees_with_equilibrium_arguments) {
    full_day d;
    d.run();
    double phase[60], f[60];
    std::memcpy(phase, eb::phase_arg, sizeof phase);
    std::memcpy(f, eb::node_f, sizeof f);
    const int32_t year = 2024, day_number = 60;
    eb::equilibrium_arguments(&year, &day_number);
    EXPECT_EQ(std::memcmp(phase, eb::phase_arg, sizeof phase), 0);
    EXPECT_EQ(std::memcmp(f, eb::node_f, sizeof f), 0);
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

// Dates far outside the calendar give defined results: integer steps wrap,
// and out-of-range conversions give INT32_MIN.
TEST(ebbon, extreme_dates_return) {
    const ebbon_date dates[] = {
        {INT32_MAX, 12, 31}, {INT32_MIN, 1, 1}, {2024, INT32_MIN, INT32_MIN},
        {2024, INT32_MAX, INT32_MAX}, {-2000000000, 13, 400},
    };
    for (const ebbon_date &date : dates) {
        full_day d;
        d.date = date;
        d.run();
        SUCCEED();
    }
}

// Blocks at any address: each block 1, 2 or 3 bytes past an aligned one
// gives the bits of the aligned call (and nothing undefined, which the
// sanitizer build of this test checks).
TEST(ebbon, blocks_at_any_address_give_the_aligned_bits) {
    full_day aligned;
    aligned.run();
    for (std::size_t shift = 1; shift <= 3; ++shift) {
        alignas(16) unsigned char buffer[16 + sizeof(ebbon_date) + sizeof(ebbon_station) + 2 * sizeof aligned.amplitudes +
                                         sizeof aligned.heights + 5 * 3];
        unsigned char* at = buffer + shift;
        unsigned char* date = at;
        unsigned char* station = date + sizeof(ebbon_date) + shift;
        unsigned char* amplitudes = station + sizeof(ebbon_station) + shift;
        unsigned char* lags = amplitudes + sizeof aligned.amplitudes + shift;
        unsigned char* heights = lags + sizeof aligned.phase_lags + shift;
        const full_day input;
        std::memcpy(date, &input.date, sizeof input.date);
        std::memcpy(station, &input.station, sizeof input.station);
        std::memcpy(amplitudes, input.amplitudes, sizeof input.amplitudes);
        std::memcpy(lags, input.phase_lags, sizeof input.phase_lags);
        ebbon(reinterpret_cast<const ebbon_date*>(date), reinterpret_cast<ebbon_station*>(station),
              reinterpret_cast<const float*>(amplitudes), reinterpret_cast<const float*>(lags),
              reinterpret_cast<float*>(heights));
        float out[1440];
        std::memcpy(out, heights, sizeof out);
        for (int m = 0; m < 1440; ++m)
            ASSERT_EQ(bits(out[m]), bits(aligned.heights[m])) << "shift " << shift << " minute " << m;
        ebbon_station s;
        std::memcpy(&s, station, sizeof s);
        EXPECT_EQ(bits(s.sunrise), bits(aligned.station.sunrise)) << shift;
        EXPECT_EQ(bits(s.sunset), bits(aligned.station.sunset)) << shift;
        EXPECT_EQ(bits(s.mean_level), bits(input.station.mean_level)) << shift;
    }
}
