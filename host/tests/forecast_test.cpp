#include <gtest/gtest.h>

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ebbon_host/constituents.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"

using namespace ebbon_host;

namespace {

// A station with one constituent of amplitude 100 and the given local phase lag.
Station single(const char* symbol, float phase_lag) {
    Station st;
    st.name = symbol;
    st.units = "cm";
    st.lat_deg = 35;
    st.lon_deg = 135;
    const int i = *find_constituent(symbol);
    st.amplitude[i] = 100;
    st.phase_lag[i] = phase_lag;
    return st;
}

// The high waters of consecutive days, in minutes from the first midnight.
std::vector<long> highs(const Station& st, CivilDate first, int days) {
    Forecast forecast(st);
    std::vector<long> out;
    for (int d = 0; d < days; ++d)
        for (const TideEvent& e : forecast.day(add_days(first, d)).extremes)
            if (e.kind == TideKind::high) out.push_back(1440L * d + e.minute);
    return out;
}

}  // namespace

TEST(Forecast, S2AloneHasItsHighsExactlyTwelveHoursApart) {
    // At 135 E the S2 argument at local midnight is 0, so a phase lag of 0
    // puts highs at 00:00 and 12:00 (the one at 00:00 is found only with the
    // day before in view), a lag of 359.5 at 11:59 and 23:59 (found only
    // with the day after) and a lag of 45 at 01:30 and 13:30.
    for (const auto& [lag, first] : {std::pair{0.0f, 0L}, std::pair{359.5f, 719L}, std::pair{45.0f, 90L}}) {
        const std::vector<long> h = highs(single("S2", lag), {2024, 3, 1}, 3);
        ASSERT_EQ(h.size(), 6u) << "lag " << lag;
        for (std::size_t k = 0; k < h.size(); ++k) EXPECT_EQ(h[k], first + 720L * long(k)) << "lag " << lag;
    }
    Forecast forecast(single("S2", 0));
    const Day day = forecast.day({2024, 3, 1});
    ASSERT_EQ(day.extremes.size(), 4u);
    EXPECT_EQ(day.extremes[1].minute, 360);
    EXPECT_EQ(day.extremes[1].kind, TideKind::low);
    EXPECT_EQ(day.extremes[0].height, 100.0f);
}

TEST(Forecast, M2AloneHasItsHighsEveryTwelveHoursTwentyFiveMinutes) {
    const double period = 360.0 / 28.98410424 * 60.0;  // 745.236 minutes
    const std::vector<long> h = highs(single("M2", 123.4f), {2024, 3, 1}, 10);
    ASSERT_GE(h.size(), 19u);
    for (std::size_t k = 1; k < h.size(); ++k) {
        const long gap = h[k] - h[k - 1];
        EXPECT_TRUE(gap == 745 || gap == 746) << "gap " << gap << " before high " << k;
        const double want = double(h[0]) + period * double(k);
        EXPECT_LE(std::fabs(double(h[k]) - want), 1.0)
            << fmt::format("high {}: got {} min, want {:.17g}", k, h[k], want);
    }
}

// The events another predictor gives for both example stations on
// 2024-03-01: each high and low within 2 minutes and 1 cm, sunrise and
// sunset within 2 minutes.
TEST(Forecast, ExampleStationsAgreeWithAnIndependentPredictor) {
    struct PeerEvent {
        int minute;
        std::string kind;
        double metres;
    };
    std::map<std::string, std::vector<PeerEvent>> peer;
    std::ifstream in(EBBON_HOST_TEST_DATA "/peer-events-2024-03-01.txt");
    ASSERT_TRUE(in);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');) {
            const auto b = part.find_first_not_of(' '), e = part.find_last_not_of(' ');
            f.push_back(b == std::string::npos ? "" : part.substr(b, e - b + 1));
        }
        ASSERT_GE(f.size(), 3u) << line;
        const int minute = std::stoi(f[1].substr(0, 2)) * 60 + std::stoi(f[1].substr(3, 2));
        peer[f[0]].push_back({minute, f[2], f.size() > 3 && !f[3].empty() ? std::stod(f[3]) : NAN});
    }
    ASSERT_EQ(peer.size(), 2u);

    for (const char* file : {"/apra-harbor.toml", "/tanapag-harbor.toml"}) {
        const Station st = load_station(std::string(EBBON_EXAMPLES) + file);
        ASSERT_TRUE(peer.count(st.name)) << st.name;
        Forecast forecast(st);
        const Day day = forecast.day({2024, 3, 1});
        std::vector<PeerEvent> tides;
        for (const PeerEvent& e : peer[st.name]) {
            if (e.kind == "high" || e.kind == "low") {
                tides.push_back(e);
                continue;
            }
            // The other predictor's sun differs a little (another altitude,
            // whole minutes), but the times must be the same events.
            const auto event = day.first(e.kind == "sunrise" ? SunKind::sunrise : SunKind::sunset);
            ASSERT_TRUE(event) << st.name << " " << e.kind;
            const double got = double(day.seconds_into(*event)) / 60.0;
            EXPECT_LE(std::fabs(got - e.minute), 2.0)
                << st.name << " " << e.kind << fmt::format(": got {:.17g} min, want {}", got, e.minute);
        }
        ASSERT_EQ(day.extremes.size(), tides.size()) << st.name;
        for (std::size_t k = 0; k < tides.size(); ++k) {
            const TideEvent& got = day.extremes[k];
            const PeerEvent& want = tides[k];
            EXPECT_EQ(kind_name(got.kind), want.kind) << st.name << " event " << k;
            EXPECT_LE(std::abs(got.minute - want.minute), 2)
                << st.name << " " << want.kind << ": got " << clock_hm(got.minute) << ", want "
                << clock_hm(want.minute);
            EXPECT_LE(std::fabs(got.height / 100.0 - want.metres), 0.01)
                << st.name << " " << want.kind << " at " << clock_hm(want.minute)
                << fmt::format(": got {:.17g} cm, want {:.17g} m", got.height, want.metres);
        }
    }
}

namespace {

// A station at a position, with no tide: for the sun alone.
Station site(float latitude, float longitude) {
    Station st;
    st.name = "site";
    st.units = "m";
    split_degrees(latitude, st.lat_deg, st.lat_min);
    split_degrees(longitude, st.lon_deg, st.lon_min);
    return st;
}

}  // namespace

// Every minute of a local day is one instant, and its height is the
// module's for that instant, from the module day (UTC+9) that holds it.
TEST(Forecast, LocalMinutesAreTheModulesOwnForTheSameInstants) {
    const Station& st = builtin_station();
    const struct {
        const char* zone;
        CivilDate date;
        int minutes;
    } cases[] = {
        {"America/New_York", {2024, 3, 10}, 1380},
        {"America/New_York", {2024, 11, 3}, 1500},
        {"Pacific/Kiritimati", {2024, 3, 10}, 1440},
        {"Pacific/Pago_Pago", {2024, 3, 10}, 1440},
        {"Asia/Kathmandu", {2024, 3, 10}, 1440},
        {"Australia/Sydney", {2024, 4, 7}, 1500},
        {"UTC", {2024, 1, 1}, 1440},
    };
    std::map<long, std::array<float, EBBON_MINUTES>> module;
    for (const auto& c : cases) {
        Forecast forecast(st, Zone::parse(c.zone));
        const Day day = forecast.day(c.date);
        const std::string what = std::string(c.zone) + " " + format_date(c.date);
        ASSERT_EQ(day.heights.size(), std::size_t(c.minutes)) << what;
        for (int m = 0; m < c.minutes; ++m) {
            const std::int64_t t = day.span.start + m + 540;
            const long d = long(floor_div(t, EBBON_MINUTES));
            if (!module.count(d)) {
                float rise, set;
                predict(st, civil_from_days(d), module[d], rise, set);
            }
            const float want = module[d][std::size_t(t - std::int64_t(d) * EBBON_MINUTES)];
            ASSERT_EQ(std::bit_cast<std::uint32_t>(day.heights[std::size_t(m)]), std::bit_cast<std::uint32_t>(want))
                << what << fmt::format(" minute {}: got {:.17g}, want {:.17g}", m, day.heights[std::size_t(m)], want);
        }
        // The high and low waters of consecutive local days are those of the
        // whole stretch, each on its own day, none twice.
        std::vector<std::int64_t> by_day, whole;
        for (int k = -1; k <= 1; ++k) {
            const Day dk = forecast.day(add_days(c.date, k));
            for (const TideEvent& e : dk.extremes) by_day.push_back(dk.span.start + e.minute);
        }
        const LocalDaySpan first = Zone::parse(c.zone).day(add_days(c.date, -1));
        const LocalDaySpan last = Zone::parse(c.zone).day(add_days(c.date, 1));
        for (const TideEvent& e : forecast.extremes(first.start, last.start + last.minutes))
            whole.push_back(first.start + e.minute);
        EXPECT_EQ(by_day, whole) << what;
    }
}

// A module day reports the later of two sunrises (or sunsets) that fall in
// it.  At Sitka, near 135 W, a sunrise or sunset falls near 00:00 UTC+9 on
// about one day a year, and the earlier one is reported by no call: the
// local day still shows both events, every day of the year.
TEST(Forecast, EveryLocalDayAtSitkaHasItsSunriseAndSunset) {
    const Station st = site(57.0517f, -135.342f);
    const Zone zone = Zone::parse("America/Sitka");
    Forecast forecast(st, zone);
    int reported_by_no_call = 0;
    for (CivilDate d{2024, 1, 1}; d.year == 2024; d = add_days(d, 1)) {
        const Day day = forecast.day(d);
        int rises = 0, sets = 0;
        for (const SunEvent& e : day.sun) (e.kind == SunKind::sunrise ? rises : sets)++;
        ASSERT_EQ(rises, 1) << format_date(d);
        ASSERT_EQ(sets, 1) << format_date(d);
        // Which of them the module days report, counted independently.
        const long first = long(floor_div(day.span.start + 540, EBBON_MINUTES));
        const long last = long(floor_div(day.span.start + day.span.minutes - 1 + 540, EBBON_MINUTES));
        int reported = 0;
        for (long m = first; m <= last; ++m) {
            std::array<float, EBBON_MINUTES> h;
            float rise, set;
            predict(st, civil_from_days(m), h, rise, set);
            for (const float t : {rise, set}) {
                const std::int64_t at = (std::int64_t(m) * EBBON_MINUTES - 540) * 60 + std::lround(double(t) * 60);
                if (t >= 0 && at >= day.span.start * 60 && at < (day.span.start + day.span.minutes) * 60) ++reported;
            }
        }
        if (reported < 2) ++reported_by_no_call;
    }
    EXPECT_GE(reported_by_no_call, 1);
    std::printf("days with an event no module day reports: %d\n", reported_by_no_call);
}

// Without a sunrise or a sunset the sun is up or down all day; the host
// tells which from the sun's altitude at noon.
TEST(Forecast, PolarDayAndPolarNightAreToldApart) {
    Forecast forecast(site(70.4f, -148.5f), Zone::parse("America/Anchorage"));  // Prudhoe Bay
    const Day june = forecast.day({2024, 6, 21}), december = forecast.day({2024, 12, 21});
    EXPECT_TRUE(june.sun.empty());
    EXPECT_EQ(june.sun_all_day, SunAllDay::up);
    EXPECT_TRUE(december.sun.empty());
    EXPECT_EQ(december.sun_all_day, SunAllDay::down);
    const Day march = forecast.day({2024, 3, 20});
    EXPECT_EQ(march.sun.size(), 2u);
    EXPECT_EQ(march.sun_all_day, SunAllDay::no);
    EXPECT_EQ(sun_all_day(-70.4, {2024, 6, 21}), SunAllDay::down);
}

// The moon of each local day: its moonrises and moonsets are those of one
// search over the whole month (to the second), its phases those of the
// month, each in the local day that holds it; the phase name is the day's
// principal phase, else the stretch at 12:00, and the illuminated fraction
// moon_state's at 12:00.  At Seattle on the clocks' changes of 2025, and at
// Tromso, where some days have no moonrise or moonset.
TEST(Forecast, DaysCarryTheMoonOfTheirLocalDay) {
    const struct {
        float latitude, longitude;
        const char* zone;
        CivilDate first;
        int days;
    } cases[] = {
        {47.6026f, -122.3393f, "America/Los_Angeles", {2025, 2, 25}, 40},
        {47.6026f, -122.3393f, "America/Los_Angeles", {2025, 10, 20}, 30},
        {69.65f, 18.95f, "Europe/Oslo", {2025, 3, 1}, 31},
    };
    for (const auto& c : cases) {
        const Station st = site(c.latitude, c.longitude);
        const Zone zone = Zone::parse(c.zone);
        Forecast forecast(st, zone);
        const std::int64_t from = zone.day(c.first).start * 60;
        const std::int64_t to = zone.day(add_days(c.first, c.days)).start * 60;
        const std::vector<MoonEvent> rise_set = moon_rise_set(st.latitude(), st.longitude(), from, to);
        const std::vector<MoonEvent> phases = moon_phases(from, to);
        std::size_t next_rise_set = 0, next_phase = 0, all_day = 0;
        for (int k = 0; k < c.days; ++k) {
            const CivilDate date = add_days(c.first, k);
            const Day day = forecast.day(date);
            const std::string what = std::string(c.zone) + " " + format_date(date);
            bool principal = false, rises_or_sets = false;
            for (const MoonEvent& e : day.moon.events) {
                ASSERT_GE(e.at, day.span.start * 60) << what;
                ASSERT_LT(e.at, (day.span.start + day.span.minutes) * 60) << what;
                if (e.kind == MoonKind::moonrise || e.kind == MoonKind::moonset) {
                    rises_or_sets = true;
                    ASSERT_LT(next_rise_set, rise_set.size()) << what;
                    const MoonEvent& want = rise_set[next_rise_set++];
                    EXPECT_EQ(moon_kind_text(e.kind), moon_kind_text(want.kind)) << what;
                    EXPECT_NEAR(e.seconds, want.seconds, 1.0) << what;
                } else {
                    principal = true;
                    ASSERT_LT(next_phase, phases.size()) << what;
                    const MoonEvent& want = phases[next_phase++];
                    EXPECT_EQ(moon_kind_text(e.kind), moon_kind_text(want.kind)) << what;
                    EXPECT_EQ(e.at, want.at) << what;
                    EXPECT_EQ(moon_phase_text(day.moon.phase), moon_phase_text(moon_phase_of(e.kind))) << what;
                }
            }
            EXPECT_EQ(day.moon.all_day == MoonAllDay::no, rises_or_sets) << what;
            all_day += !rises_or_sets;
            int noon = 0;
            while (day.span.clock(noon) < 720) ++noon;
            const MoonState at_noon = moon_state(double((day.span.start + noon) * 60));
            EXPECT_NEAR(day.moon.illuminated, at_noon.illuminated, 2e-5) << what;
            if (!principal) EXPECT_EQ(moon_phase_text(day.moon.phase), moon_phase_text(at_noon.phase)) << what;
            // Forecast::moon gives the same without the tide.
            EXPECT_EQ(forecast.moon(date).events.size(), day.moon.events.size()) << what;
        }
        EXPECT_EQ(next_rise_set, rise_set.size()) << c.zone;
        EXPECT_EQ(next_phase, phases.size()) << c.zone;
        std::printf("%s from %s: %zu moonrises and moonsets, %zu phases, %zu days without either\n", c.zone,
                    format_date(c.first).c_str(), rise_set.size(), phases.size(), all_day);
    }
}
