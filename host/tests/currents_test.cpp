// Tidal currents of the installed harmonics file against another
// predictor's (tests/data/peer-currents.txt, peer-current-speeds.txt), and
// what the events are: the speed's zero crossings and turning points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/zone.hpp"

using namespace ebbon_host;

namespace {

// The peer's events of a local day: "# id | name | date | zone", the name,
// the position, "Flood direction 91° true", "Ebb direction 268° true", then
// "YYYY-MM-DD  H:MM AM ZZZ  -1.51 knots  Max Ebb" lines (sun and moon
// lines have no speed).
struct PeerEvent {
    int year, month, day, clock;  // local date and clock minute
    std::string zone;             // abbreviation
    double speed;
    CurrentKind kind;
    std::string line;
};
struct PeerDay {
    std::string id;
    CivilDate date;
    int flood = no_direction, ebb = no_direction;
    std::vector<PeerEvent> events;
};

std::optional<CurrentKind> peer_kind(const std::string& words) {
    static const std::pair<const char*, CurrentKind> names[] = {{"Slack, Flood Begins", CurrentKind::flood_begins},
                                                                {"Slack, Ebb Begins", CurrentKind::ebb_begins},
                                                                {"Max Flood", CurrentKind::max_flood},
                                                                {"Max Ebb", CurrentKind::max_ebb},
                                                                {"Min Flood", CurrentKind::min_flood},
                                                                {"Min Ebb", CurrentKind::min_ebb}};
    for (const auto& [name, kind] : names)
        if (words == name) return kind;
    return std::nullopt;
}

std::vector<PeerDay> read_peer_currents(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<PeerDay> days;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("# ")) {
            std::vector<std::string> parts;
            std::stringstream fields(line.substr(2));
            for (std::string p; std::getline(fields, p, '|');)
                parts.push_back(
                    p.substr(p.find_first_not_of(' '), p.find_last_not_of(' ') - p.find_first_not_of(' ') + 1));
            days.push_back({parts[0], *parse_date(parts[2]), no_direction, no_direction, {}});
            continue;
        }
        int degrees = 0;
        if (std::sscanf(line.c_str(), "Flood direction %d", &degrees) == 1) days.back().flood = degrees;
        if (std::sscanf(line.c_str(), "Ebb direction %d", &degrees) == 1) days.back().ebb = degrees;
        int y, mo, d, h, mi, used = 0;
        char ampm[3], zone[8];
        double speed;
        if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d %2s %7s %lf knots %n", &y, &mo, &d, &h, &mi, ampm, zone, &speed,
                        &used) != 8)
            continue;
        const auto kind = peer_kind(line.substr(std::size_t(used)));
        EXPECT_TRUE(kind) << line;
        const int clock = (h % 12 + (ampm[0] == 'P' ? 12 : 0)) * 60 + mi;
        days.back().events.push_back({y, mo, d, clock, zone, speed, *kind, line});
    }
    return days;
}

class Currents : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto paths = harmonics_paths("");
        if (!paths.empty()) index_ = new HarmonicsIndex(HarmonicsIndex::load({paths.front()}));
    }
    void SetUp() override { ASSERT_TRUE(index_) << "no /usr/share/xtide/harmonics-*.tcd: install xtide-data"; }
    static Station station(const std::string& id) {
        const auto found = index_->find(id);
        EXPECT_EQ(found.size(), 1u) << id;
        return convert_station(*index_, *found.front());
    }
    static HarmonicsIndex* index_;
};
HarmonicsIndex* Currents::index_ = nullptr;

}  // namespace

// Every event of the peer's days, matched by kind, within a minute of
// ours (it prints whole minutes of its 15-second search), speeds within
// its rounding to 0.01 knots, directions the same, on the same clock:
// three reference stations in knots, one in knots² (Hell Gate), one offset
// station, on a winter day and the day US clocks go forward.
TEST_F(Currents, EventsAgreeWithAnotherPredictors) {
    int events = 0;
    for (const PeerDay& peer : read_peer_currents(std::string(EBBON_HOST_TEST_DATA) + "/peer-currents.txt")) {
        const Station st = station(peer.id);
        ASSERT_TRUE(st.current) << peer.id;
        EXPECT_EQ(st.current->flood_direction, peer.flood) << peer.id;
        EXPECT_EQ(st.current->ebb_direction, peer.ebb) << peer.id;
        CurrentForecast forecast(st, Zone::parse(st.zone));
        const CurrentDay ours = forecast.day(peer.date);
        const std::string what = fmt::format("{} {}", peer.id, format_date(peer.date));
        EXPECT_EQ(ours.events.size(), peer.events.size()) << what;
        for (const PeerEvent& p : peer.events) {
            // The peer's instant: its local clock at the offset its zone
            // abbreviation names on our day.
            std::optional<std::int64_t> at;
            for (const ZoneSpan& z : ours.day.span.spans)
                if (z.abbreviation == p.zone)
                    at = (std::int64_t(days_from_civil({p.year, p.month, p.day})) * 1440 + p.clock - z.offset_minutes) *
                         60;
            ASSERT_TRUE(at) << what << ": " << p.line;
            const CurrentEvent* best = nullptr;
            for (const CurrentEvent& e : ours.events)
                if (e.kind == p.kind && (!best || std::llabs(e.at - *at) < std::llabs(best->at - *at))) best = &e;
            ASSERT_NE(best, nullptr) << what << ": " << p.line;
            // The peer's minute holds its instant, found within 15 s.
            EXPECT_LE(std::llabs(best->at - (*at + 30)), 60 + 15 + 30)
                << what << ": " << p.line << " ours at " << best->at - *at << " s";
            if (p.kind != CurrentKind::flood_begins && p.kind != CurrentKind::ebb_begins)
                EXPECT_LE(std::fabs(best->speed - p.speed), 0.0051)
                    << what << ": " << p.line << " ours " << best->speed;
            ++events;
        }
    }
    EXPECT_EQ(events, 71);
}

// The minute speeds, every tenth minute of a day, against the peer's to
// its six decimals: Hell Gate in knots² (the root of the sum, then the
// mean added) and Race Rocks in knots, whose epochs are referred to their
// own meridians (-5 h and -8 h).  The same speeds in m/s and cm/s.
TEST_F(Currents, MinuteSpeedsAgreeWithAnotherPredictors) {
    std::ifstream in(std::string(EBBON_HOST_TEST_DATA) + "/peer-current-speeds.txt");
    ASSERT_TRUE(in);
    std::string id, line;
    std::int64_t at;
    double speed;
    int rows = 0;
    double worst = 0;
    std::map<std::string, std::vector<float>> days;
    const std::int64_t midnight = std::int64_t(days_from_civil({2025, 1, 15})) * 86400;
    while (std::getline(in, line)) {
        if (line.starts_with("#")) continue;
        std::istringstream(line) >> id >> at >> speed;
        if (!days.count(id)) {
            CurrentForecast forecast(station(id), Zone::parse("UTC"));
            days[id] = forecast.day({2025, 1, 15}).day.heights;
        }
        const double ours = days[id][std::size_t((at - midnight) / 60)];
        EXPECT_NEAR(ours, speed, 2e-5) << line;
        worst = std::max(worst, std::fabs(ours - speed));
        ++rows;
    }
    std::printf("%d minute speeds; worst difference %.2g knots\n", rows, worst);
    EXPECT_EQ(rows, 288);

    const Station st = station("PUG1640_18");
    CurrentForecast knots(st, Zone::parse("UTC"));
    CurrentForecast ms(st, Zone::parse("UTC"), SpeedUnit::metres_per_second);
    CurrentForecast cms(st, Zone::parse("UTC"), SpeedUnit::centimetres_per_second);
    const CurrentDay a = knots.day({2025, 1, 15}), b = ms.day({2025, 1, 15}), c = cms.day({2025, 1, 15});
    for (std::size_t m = 0; m < a.day.heights.size(); m += 97) {
        EXPECT_EQ(b.day.heights[m], static_cast<float>(double(a.day.heights[m]) * (1852.0 / 3600))) << m;
        EXPECT_EQ(c.day.heights[m], static_cast<float>(double(a.day.heights[m]) * (185200.0 / 3600))) << m;
    }
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].at, b.events[i].at);
        EXPECT_DOUBLE_EQ(b.events[i].speed, a.events[i].speed * (1852.0 / 3600));
    }
}

// Over a month at a reference and an offset station: slack lies where the
// speed changes sign within the second either side, with the sign the
// kind says; a maximum flood is a speed above its neighbours' a minute
// away, a maximum ebb one below; the kinds alternate as a current turns
// (no two slacks of one kind in a row).
TEST_F(Currents, EventsAreTheSpeedsZerosAndTurningPoints) {
    for (const char* id : {"ACT3401_1", "PCT2676_1"}) {
        CurrentForecast forecast(station(id), Zone::parse("UTC"));
        const std::int64_t from = std::int64_t(days_from_civil({2025, 3, 1})) * 86400;
        const std::vector<CurrentEvent> events = forecast.events(from, from + 31 * 86400);
        EXPECT_GT(events.size(), 31u * 6) << id;
        std::optional<CurrentKind> last_slack;
        for (const CurrentEvent& e : events) {
            const double t = double(e.at) / 60;
            const double before = forecast.speed(t - 1.0 / 60), after = forecast.speed(t + 1.0 / 60);
            const double mid = forecast.speed(t), early = forecast.speed(t - 1), late = forecast.speed(t + 1);
            const std::string what = fmt::format("{} {} at {}", id, kind_name(e.kind), e.at);
            switch (e.kind) {
                case CurrentKind::flood_begins:
                case CurrentKind::ebb_begins:
                    EXPECT_EQ(e.speed, 0.0) << what;
                    EXPECT_LT(before * after, 0) << what << ": " << before << ", " << after;
                    EXPECT_EQ(after > 0, e.kind == CurrentKind::flood_begins) << what;
                    EXPECT_NE(last_slack, e.kind) << what;
                    last_slack = e.kind;
                    break;
                case CurrentKind::max_flood:
                case CurrentKind::min_ebb:
                    EXPECT_GE(mid, std::max(early, late)) << what;
                    EXPECT_EQ(e.speed > 0, e.kind == CurrentKind::max_flood) << what;
                    break;
                case CurrentKind::max_ebb:
                case CurrentKind::min_flood:
                    EXPECT_LE(mid, std::min(early, late)) << what;
                    EXPECT_EQ(e.speed < 0, e.kind == CurrentKind::max_ebb) << what;
                    break;
            }
        }
    }
}
