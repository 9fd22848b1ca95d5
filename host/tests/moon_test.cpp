// The moon's phases and rising and setting against another ephemeris's
// (host/tests/data/moon-*.txt), and its state between the phases.
#include "ebbon_host/moon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ebbon_host/civil_date.hpp"

using namespace ebbon_host;

namespace {

// 2024-01-04T03:30:24Z as UTC seconds since 1970.
std::int64_t utc_seconds(const std::string& iso) {
    const CivilDate d = *parse_date(iso.substr(0, 10));
    return days_from_civil(d) * 86400LL + std::stoi(iso.substr(11, 2)) * 3600 + std::stoi(iso.substr(14, 2)) * 60 +
           std::stoi(iso.substr(17, 2));
}

std::string iso(double t) {
    const std::int64_t s = std::int64_t(std::floor(t));
    const std::int64_t day = floor_div(s, 86400), r = s - day * 86400;
    char clock[32];
    std::snprintf(clock, sizeof clock, "T%02d:%02d:%09.6fZ", int(r / 3600), int(r / 60 % 60), double(r % 60) + (t - s));
    return format_date(civil_from_days(long(day))) + clock;
}

std::vector<std::vector<std::string>> rows(const char* name) {
    std::ifstream in(std::string(EBBON_HOST_TEST_DATA "/") + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        out.emplace_back();
        for (std::string f; fields >> f;) out.back().push_back(f);
    }
    return out;
}

}  // namespace

// Every phase of 2024-2025 within 20 s of the other ephemeris, the median
// within 5 s, none missing or extra.
TEST(Moon, PhasesAgreeWithAnotherEphemeris) {
    const auto want = rows("moon-phases-2024-2025.txt");
    const auto got = moon_phases(utc_seconds("2024-01-01T00:00:00Z"), utc_seconds("2026-01-01T00:00:00Z"));
    ASSERT_EQ(got.size(), want.size());
    std::vector<double> errors;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double w = double(utc_seconds(want[i][0]));
        EXPECT_EQ(moon_kind_text(got[i].kind), want[i][1]) << want[i][0];
        EXPECT_EQ(got[i].at, std::int64_t(std::floor(got[i].seconds)));
        const double e = std::fabs(got[i].seconds - w);
        EXPECT_LE(e, 20.0) << moon_kind_text(got[i].kind) << ": got " << iso(got[i].seconds) << ", want " << want[i][0];
        errors.push_back(e);
    }
    std::sort(errors.begin(), errors.end());
    double square = 0;
    for (double e : errors) square += e * e;
    const double median = 0.5 * (errors[(errors.size() - 1) / 2] + errors[errors.size() / 2]);
    std::printf("phases: %zu, rms %.2f s, median %.2f s, max %.2f s\n", errors.size(),
                std::sqrt(square / errors.size()), median, errors.back());
    EXPECT_LE(median, 5.0);
}

// Moonrise and moonset on each UTC day of the file at its stations: the
// same events within a minute.
TEST(Moon, RiseAndSetAgreeWithAnotherEphemeris) {
    struct Want {
        double latitude, longitude;
        std::vector<std::vector<std::string>> events;
    };
    std::map<std::pair<std::string, std::string>, Want> days;  // (station, date)
    for (const auto& r : rows("moon-rise-set.txt")) {
        ASSERT_EQ(r.size(), 5u);
        Want& w = days[{r[0], r[3].substr(0, 10)}];
        w.latitude = std::stod(r[1]);
        w.longitude = std::stod(r[2]);
        w.events.push_back(r);
    }
    double worst = 0;
    for (const auto& [key, want] : days) {
        const std::int64_t start = utc_seconds(key.second + "T00:00:00Z");
        const auto got = moon_rise_set(want.latitude, want.longitude, start, start + 86400);
        ASSERT_EQ(got.size(), want.events.size()) << key.first << " " << key.second;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double e = std::fabs(got[i].seconds - double(utc_seconds(want.events[i][3])));
            EXPECT_EQ(moon_kind_text(got[i].kind), want.events[i][4]) << key.first << " " << want.events[i][3];
            EXPECT_LE(e, 60.0) << key.first << " " << moon_kind_text(got[i].kind) << ": got " << iso(got[i].seconds)
                               << ", want " << want.events[i][3];
            worst = std::max(worst, e);
        }
    }
    std::printf("rise and set: %zu days, max %.1f s\n", days.size(), worst);
}

// North of 60 degrees, a month at Anchorage and Tromso: the same count of
// moonrises and moonsets on each UTC day, and on a day without, the same
// "up all day" or "down all day" (the moon is circumpolar at Tromso for
// six days of March 2025 and stays below for seven).
TEST(Moon, HighLatitudeDaysAgreeWithAnotherEphemeris) {
    struct Want {
        double latitude, longitude;
        std::vector<std::string> kinds;
    };
    std::map<std::pair<std::string, std::string>, Want> days;
    for (const auto& r : rows("moon-rise-set-high.txt")) {
        ASSERT_EQ(r.size(), 5u);
        Want& w = days[{r[0], r[3].substr(0, 10)}];
        w.latitude = std::stod(r[1]);
        w.longitude = std::stod(r[2]);
        w.kinds.push_back(r[4]);
    }
    ASSERT_EQ(days.size(), 60u);
    for (const auto& [key, want] : days) {
        const LocalDaySpan utc_day{days_from_civil(*parse_date(key.second)) * 1440LL, 1440, {{0, 0, "UTC"}}};
        const MoonDay got = moon_day(want.latitude, want.longitude, utc_day);
        std::string kinds;
        for (const MoonEvent& e : got.events) kinds += std::string(moon_kind_text(e.kind)) + " ";
        if (got.all_day == MoonAllDay::up) kinds += "up ";
        if (got.all_day == MoonAllDay::down) kinds += "down ";
        std::string wanted;
        for (const std::string& k : want.kinds) wanted += k + " ";
        EXPECT_EQ(kinds, wanted) << key.first << " " << key.second;
    }
}

// Ten days at 65 N and 69 N (15 E), each with a Moon that grazes the
// horizon between two of the search's samples (up for 11 minutes on
// 2024-08-17 at 65 N, down for 10 minutes on 2025-04-01 at 69 N): the
// search's events are the sign changes of the limb's altitude computed
// afresh every minute, and at each the fresh altitude is zero within 0.1".
TEST(Moon, RiseAndSetAreTheZerosOfTheAltitude) {
    const struct {
        double latitude;
        const char* first;
    } cases[] = {{65.0, "2024-08-13T00:00:00Z"}, {69.0, "2025-03-28T00:00:00Z"}};
    for (const auto& [latitude, first] : cases) {
        const std::int64_t from = utc_seconds(first), to = from + 10 * 86400;
        const auto got = moon_rise_set(latitude, 15.0, from, to);
        std::vector<MoonEvent> want;
        double before = moon_limb_altitude(latitude, 15.0, double(from));
        for (std::int64_t t = from + 60; t <= to; t += 60) {
            const double now = moon_limb_altitude(latitude, 15.0, double(t));
            if ((before < 0) != (now < 0)) want.push_back({t, before < 0 ? MoonKind::moonrise : MoonKind::moonset, 0});
            before = now;
        }
        ASSERT_EQ(got.size(), want.size()) << first;
        double worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, want[i].kind) << iso(got[i].seconds);
            EXPECT_TRUE(got[i].seconds > double(want[i].at - 60) && got[i].seconds <= double(want[i].at))
                << "got " << iso(got[i].seconds) << ", sign change by " << iso(double(want[i].at));
            const double altitude = moon_limb_altitude(latitude, 15.0, got[i].seconds);
            EXPECT_LE(std::fabs(altitude), 0.1 / 3600) << iso(got[i].seconds) << ": " << altitude * 3600 << "\"";
            worst = std::max(worst, std::fabs(altitude) * 3600);
        }
        std::printf("%s: %zu events, altitude at them within %.4f\"\n", first, got.size(), worst);
    }
}

// Between the phases: the lit fraction and the name at instants near a
// full moon (2025-01-13T22:27Z) and a new moon (2025-01-29T12:36Z).
TEST(Moon, StateBetweenThePhases) {
    struct Case {
        const char* at;
        MoonPhase phase;
        double lit_min, lit_max;
    } cases[] = {
        {"2025-01-13T22:27:00Z", MoonPhase::full_moon, 0.995, 1.0},
        {"2025-01-14T10:00:00Z", MoonPhase::full_moon, 0.99, 1.0},
        {"2025-01-14T11:00:00Z", MoonPhase::waning_gibbous, 0.98, 1.0},
        {"2025-01-13T10:00:00Z", MoonPhase::waxing_gibbous, 0.98, 1.0},
        {"2025-01-21T20:31:00Z", MoonPhase::last_quarter, 0.45, 0.55},
        {"2025-01-25T00:00:00Z", MoonPhase::waning_crescent, 0.1, 0.3},
        {"2025-01-29T12:36:00Z", MoonPhase::new_moon, 0.0, 0.005},
        {"2025-01-31T00:00:00Z", MoonPhase::waxing_crescent, 0.0, 0.1},
    };
    for (const Case& c : cases) {
        const MoonState s = moon_state(double(utc_seconds(c.at)));
        EXPECT_EQ(moon_phase_text(s.phase), moon_phase_text(c.phase)) << c.at << ", elongation " << s.elongation;
        EXPECT_GE(s.illuminated, c.lit_min) << c.at;
        EXPECT_LE(s.illuminated, c.lit_max) << c.at;
    }
}

// moon_light, the state without its search and with the rough Sun: the
// illuminated fraction within 2e-5 of moon_state's, the elongation within
// 10 arcseconds, and the same stretch wherever moon_state names one, every
// 7 hours through 2024-2025.
TEST(Moon, LightIsTheStateWithoutItsSearch) {
    double worst_lit = 0, worst_elongation = 0;
    const std::int64_t from = utc_seconds("2024-01-01T00:00:00Z"), to = utc_seconds("2026-01-01T00:00:00Z");
    for (std::int64_t t = from; t < to; t += 7 * 3600) {
        const MoonState light = moon_light(double(t)), state = moon_state(double(t));
        worst_lit = std::max(worst_lit, std::fabs(light.illuminated - state.illuminated));
        double d = std::fabs(light.elongation - state.elongation);
        worst_elongation = std::max(worst_elongation, std::min(d, 360 - d));
        if (int(state.phase) % 2 == 1)
            ASSERT_EQ(moon_phase_text(light.phase), moon_phase_text(state.phase)) << iso(double(t));
        else
            ASSERT_EQ(int(light.phase) % 2, 1) << iso(double(t));
    }
    EXPECT_LT(worst_lit, 2e-5);
    EXPECT_LT(worst_elongation, 10.0 / 3600);
    std::printf("moon_light against moon_state: illuminated within %.3g, elongation within %.3g arcseconds\n",
                worst_lit, worst_elongation * 3600);
}
