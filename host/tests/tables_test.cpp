// Tide tables' parts: local clock times to instants, a mark's crossings,
// the days limited to a span, the statistics over one.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <date/tz.h>
#include <fmt/format.h>

#include "ebbon_host/local_time.hpp"
#include "ebbon_host/lookup.hpp"
#include "ebbon_host/marks.hpp"
#include "ebbon_host/stats.hpp"
#include "ebbon_host/table.hpp"

using namespace ebbon_host;

TEST(LocalTime, DatesAndTimesAreReadAsWritten) {
    const struct {
        const char* text;
        bool ok;
        int seconds;
        bool has_time;
    } cases[] = {
        {"2025-03-07", true, 0, false},          {"2025-03-07T06:00", true, 6 * 3600, true},
        {"2025-03-07 06:00", true, 21600, true}, {"2025-03-07T23:59:59", true, 86399, true},
        {"2025-03-07T24:00", false, 0, false},   {"2025-03-07T6:00", false, 0, false},
        {"2025-02-30T06:00", false, 0, false},   {"2025-03-07X06:00", false, 0, false},
        {"2025-03-07T06:00Z", false, 0, false},  {"2025-03-07T06:60", false, 0, false},
    };
    for (const auto& c : cases) {
        const auto t = parse_local_date_time(c.text);
        ASSERT_EQ(t.has_value(), c.ok) << c.text;
        if (!t) continue;
        EXPECT_EQ(t->seconds, c.seconds) << c.text;
        EXPECT_EQ(t->has_time, c.has_time) << c.text;
    }
}

// Every half hour of local time 2020 to 2030 in zones with changes of an
// hour, half an hour (Lord Howe) and two (Troll), against the date
// library: one instant, two (the fold chooses), or none (the jump's).
TEST(LocalTime, InstantsOfLocalTimesAgreeWithTheDateLibrary) {
    for (const char* name : {"America/New_York", "Australia/Lord_Howe", "Antarctica/Troll", "Europe/Dublin"}) {
        const Zone zone = Zone::parse(name);
        const date::time_zone* dz = date::locate_zone(name);
        int skipped = 0, repeated = 0;
        for (std::int64_t local = 1577836800; local < 1893456000; local += 1800) {
            const CivilDate d = civil_from_days(long(floor_div(local, 86400)));
            const int seconds = int(local - floor_div(local, 86400) * 86400);
            const auto info = dz->get_info(date::local_seconds{std::chrono::seconds{local}});
            const std::string what = fmt::format("{} {} {}", name, format_date(d), seconds);
            if (info.result == date::local_info::unique) {
                const std::int64_t want = local - info.first.offset.count();
                ASSERT_EQ(utc_of_local(zone, d, seconds, Fold::none), want) << what;
                continue;
            }
            bool threw_skipped = false;
            try {
                utc_of_local(zone, d, seconds, Fold::none);
                ADD_FAILURE() << what << ": no error";
            } catch (const FoldError& e) {
                threw_skipped = e.skipped;
                EXPECT_NE(std::string(e.what()).find("--fold"), std::string::npos) << e.what();
            }
            if (info.result == date::local_info::ambiguous) {
                ++repeated;
                EXPECT_FALSE(threw_skipped) << what;
                EXPECT_EQ(utc_of_local(zone, d, seconds, Fold::earlier), local - info.first.offset.count()) << what;
                EXPECT_EQ(utc_of_local(zone, d, seconds, Fold::later), local - info.second.offset.count()) << what;
            } else {
                ++skipped;
                EXPECT_TRUE(threw_skipped) << what;
                const std::int64_t jump = info.second.begin.time_since_epoch().count();
                EXPECT_EQ(utc_of_local(zone, d, seconds, Fold::earlier), jump) << what;
                EXPECT_EQ(utc_of_local(zone, d, seconds, Fold::later), jump) << what;
            }
        }
        EXPECT_GT(skipped, 0) << name;
        EXPECT_GT(repeated, 0) << name;
    }
}

// A curve whose every value and rate is known: a sine of 12.42 hours.
TEST(Marks, CrossingsOfASineAreItsArcsines) {
    constexpr double pi = 3.141592653589793, period = 745.2, amplitude = 3;
    const auto height = [&](double minute) { return amplitude * std::sin(2 * pi * minute / period); };
    std::vector<float> heights;
    for (int m = 0; m <= 3000; ++m) heights.push_back(float(height(m)));
    const RateOfChange rate = [&](double m) {
        return 60 * amplitude * 2 * pi / period * std::cos(2 * pi * m / period);
    };
    for (const double level : {0.0, 1.0, -2.5, 2.99}) {
        const std::vector<Crossing> got = level_crossings(heights, 1000, 0, 3000, level, rate);
        std::vector<std::pair<double, bool>> want;  // minutes, rising
        const double a = std::asin(level / amplitude) / (2 * pi) * period;
        for (int k = -1; k < 6; ++k) {
            for (const auto& [t, rising] :
                 {std::pair{a + k * period, true}, std::pair{period / 2 - a + k * period, false}})
                if (t > 0 && t < 3000) want.emplace_back(t, rising);
        }
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size()) << level;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].rising, want[i].second) << level << " " << i;
            // To the second: the float heights move the root by far less.
            EXPECT_LE(std::llabs(got[i].at - (60000 + std::llround(want[i].first * 60))), 1) << fmt::format(
                "level {} crossing {}: got {}, want {:.3f}", level, i, got[i].at - 60000, want[i].first * 60);
        }
    }
}

namespace {

Station station(const std::string& key) { return StationFinder("").find(key, ""); }

}  // namespace

// The crossings of real stations against a scan of their minute heights:
// the same minutes, each within the minute where the heights pass the
// level and within 2 s of the straight line between them.  A reference
// station by the file's method, an offset station of one correction (the
// reference's rate), one of two (no rate: the straight line), a station
// file.
TEST(Marks, CrossingsAreThoseOfTheMinuteHeights) {
    const struct {
        const char* key;
        double level;
        const char* zone;
    } cases[] = {{"8443970", 5.0, "America/New_York"},
                 {"9447110", 8.0, "America/Los_Angeles"},
                 {"9447029", 6.0, "America/Los_Angeles"},
                 {EBBON_EXAMPLES "/apra-harbor.toml", 40.0, "Pacific/Guam"}};
    for (const auto& c : cases) {
        Forecast forecast(station(c.key), Zone::parse(c.zone));
        const std::int64_t from = 29010240;  // 2025-02-27T00:00Z in minutes
        const long n = 10 * 1440;
        const std::vector<float> h = forecast.curve(from, n + 1);
        const std::vector<Crossing> got = mark_crossings(forecast, c.level, from, from + n);
        std::size_t k = 0;
        for (long m = 0; m < n; ++m) {
            if ((h[m] >= c.level) == (h[m + 1] >= c.level)) continue;
            ASSERT_LT(k, got.size()) << c.key << " minute " << m;
            const Crossing& x = got[k++];
            const std::string what = fmt::format("{} minute {}: at {}", c.key, m, x.at - (from + m) * 60);
            EXPECT_EQ(x.rising, h[m + 1] > h[m]) << what;
            EXPECT_GE(x.at, (from + m) * 60) << what;
            EXPECT_LE(x.at, (from + m + 1) * 60) << what;
            const double linear = (from + m) * 60 + 60 * (c.level - h[m]) / (double(h[m + 1]) - h[m]);
            EXPECT_LE(std::fabs(double(x.at) - linear), 2.0) << what << " linear " << linear;
        }
        EXPECT_EQ(k, got.size()) << c.key;
        EXPECT_GT(k, 30u) << c.key;
    }
}

// A day limited to a span keeps what lies in it, on the same clock.
TEST(Table, ADayClippedKeepsItsClockAndEvents) {
    Forecast forecast(station("8443970"), Zone::parse("America/New_York"));
    const Day whole = forecast.day({2025, 11, 2});  // 25 hours: 01:00 twice
    ASSERT_EQ(whole.span.minutes, 1500);
    for (const auto& [first, last] : {std::pair{0, 1500}, std::pair{90, 150}, std::pair{100, 1499}, std::pair{0, 61}}) {
        const std::int64_t start = whole.span.start * 60;
        const Day c = clip_day(whole, start + first * 60 - 30, start + last * 60 - 30);
        ASSERT_EQ(c.span.minutes, last - first);
        for (int m = 0; m < c.span.minutes; ++m) {
            ASSERT_EQ(c.span.clock(m), whole.span.clock(m + first)) << first << " " << m;
            ASSERT_EQ(c.span.span_at(m).abbreviation, whole.span.span_at(m + first).abbreviation);
            ASSERT_EQ(c.heights[std::size_t(m)], whole.heights[std::size_t(m + first)]);
        }
        std::size_t n = 0;
        for (const TideEvent& e : whole.extremes)
            if (e.minute >= first && e.minute < last) {
                ASSERT_LT(n, c.extremes.size());
                EXPECT_EQ(c.extremes[n].minute + first, e.minute);
                ++n;
            }
        EXPECT_EQ(n, c.extremes.size());
    }
}

// Rounded as a table prints them; times to the minute on both clocks.
TEST(Table, HeightsAndClocksAsPrinted) {
    EXPECT_EQ(table_height(9.720806f, "ft"), "9.72");
    EXPECT_EQ(table_height(1.588008f, "m"), "1.588");
    EXPECT_EQ(table_height(41.7576f, "cm"), "41.8");
    EXPECT_EQ(table_height(-0.004f, "ft"), "0.00");  // no sign on a zero
    EXPECT_EQ(table_height(-0.006f, "ft"), "-0.01");
    EXPECT_EQ(table_clock(0, Clock::h12), "12:00 AM");
    EXPECT_EQ(table_clock(12 * 3600 + 29, Clock::h12), "12:00 PM");
    EXPECT_EQ(table_clock(12 * 3600 + 30, Clock::h24), "12:01");
    EXPECT_EQ(table_clock(13 * 3600 + 5 * 60, Clock::h12), " 1:05 PM");
    EXPECT_EQ(table_clock(86399, Clock::h24), "23:59");
}
