#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "constituents.hpp"
#include "forecast.hpp"
#include "report.hpp"
#include "station.hpp"

using namespace ebbon_cli;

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
    std::ifstream in(EBBON_CLI_TEST_DATA "/peer-events-2024-03-01.txt");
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
        const Station st = load_station(std::string(EBBON_CLI_EXAMPLES) + file);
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
