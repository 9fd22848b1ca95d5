// Tidal currents of the installed harmonics file against another
// predictor's (tests/data/peer-currents.txt, peer-current-speeds.txt), and
// what the events are: the speed's zero crossings and turning points.
#include <gtest/gtest.h>

#include <algorithm>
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

// An offset current station made here on Baltimore Harbor Approach: each
// maximum flood is the reference's 30 minutes later at half its speed,
// each maximum ebb 20 minutes earlier at twice its; without slack offsets
// the slacks fall where the corrected curve crosses zero, one for each of
// the reference's; with them, each is the reference's moved by its own.
TEST_F(Currents, OffsetCorrectionsMoveAndScaleTheReferencesEvents) {
    const Station ref = station("ACT4996_1");
    Station off;
    off.name = "Offset of Baltimore Harbor Approach";
    off.units = "knots";
    off.lat_deg = ref.lat_deg, off.lat_min = ref.lat_min, off.lon_deg = ref.lon_deg, off.lon_min = ref.lon_min;
    off.reference = std::make_shared<const Station>(ref);
    off.offsets.high = {30, 0.5f, 0.0f};
    off.offsets.low = {-20, 2.0f, 0.0f};
    CurrentInfo info = *ref.current;
    off.current = std::make_shared<const CurrentInfo>(info);
    const std::int64_t from = std::int64_t(days_from_civil({2025, 3, 1})) * 86400, to = from + 3 * 86400;
    CurrentForecast reference(ref, Zone::parse("UTC"));
    const std::vector<CurrentEvent> theirs = reference.events(from - 86400, to + 86400);

    const auto moved = [&](const CurrentEvent& e, int flood_begins, int ebb_begins) -> std::optional<CurrentEvent> {
        switch (e.kind) {
            case CurrentKind::max_flood: return CurrentEvent{e.at + 1800, e.kind, e.speed * 0.5};
            case CurrentKind::max_ebb: return CurrentEvent{e.at - 1200, e.kind, e.speed * 2};
            case CurrentKind::flood_begins:
                if (flood_begins == no_slack_offset) return std::nullopt;
                return CurrentEvent{e.at + flood_begins * 60, e.kind, 0.0};
            case CurrentKind::ebb_begins:
                if (ebb_begins == no_slack_offset) return std::nullopt;
                return CurrentEvent{e.at + ebb_begins * 60, e.kind, 0.0};
            default: ADD_FAILURE() << "a minimum at " << e.at; return std::nullopt;
        }
    };
    for (const auto& [flood_begins, ebb_begins] : {std::pair{no_slack_offset, no_slack_offset}, {10, -5}}) {
        info.flood_begins = flood_begins;
        info.ebb_begins = ebb_begins;
        off.current = std::make_shared<const CurrentInfo>(info);
        CurrentForecast forecast(off, Zone::parse("UTC"));
        const std::vector<CurrentEvent> ours = forecast.events(from, to);
        std::vector<CurrentEvent> want;
        for (const CurrentEvent& e : theirs)
            if (const auto m = moved(e, flood_begins, ebb_begins); m && m->at >= from && m->at < to) want.push_back(*m);
        int slacks = 0;
        for (const CurrentEvent& e : ours) {
            const std::string what = fmt::format("{} at {} (slack offsets {}, {})", kind_name(e.kind), e.at,
                                                 flood_begins, ebb_begins);
            if (flood_begins == no_slack_offset &&
                (e.kind == CurrentKind::flood_begins || e.kind == CurrentKind::ebb_begins)) {
                const double t = double(e.at) / 60;
                EXPECT_LT(forecast.speed(t - 1.0 / 60) * forecast.speed(t + 1.0 / 60), 0) << what;
                ++slacks;
                continue;
            }
            const auto w = std::find_if(want.begin(), want.end(),
                                        [&](const CurrentEvent& x) { return x.kind == e.kind && x.at == e.at; });
            ASSERT_NE(w, want.end()) << what;
            EXPECT_NEAR(e.speed, w->speed, 1e-6) << what;  // the reference's speed at the whole second
            want.erase(w);
        }
        EXPECT_TRUE(want.empty()) << want.size() << " corrected events not found, the first at " << want.front().at;
        if (flood_begins == no_slack_offset) {
            const auto is_slack = [](const CurrentEvent& e) {
                return e.kind == CurrentKind::flood_begins || e.kind == CurrentKind::ebb_begins;
            };
            const long reference_slacks = std::count_if(theirs.begin(), theirs.end(), [&](const CurrentEvent& e) {
                return is_slack(e) && e.at >= from && e.at < to;
            });
            EXPECT_NEAR(slacks, reference_slacks, 1);
        }
    }
}

// A station file may describe a current station: kind = "current", the
// directions, speeds in knots or a sum in knots² (the mean level then the
// mean current, added after the root).  Written back from Hell Gate and
// Baltimore, each predicts by the module's method: its minute speeds are
// the module's sum in double to float rounding, its events those of the
// file's method, kind by kind, within five minutes.
TEST_F(Currents, StationFilesDescribeCurrentStations) {
    for (const char* id : {"ACT3401_1", "ACT4996_1"}) {
        const Station file_station = station(id);
        const Station st = parse_station(station_to_toml(file_station), id);
        ASSERT_TRUE(st.current) << id;
        EXPECT_EQ(st.current->squared, file_station.current->squared) << id;
        EXPECT_EQ(st.current->mean, file_station.current->mean) << id;
        EXPECT_EQ(st.current->flood_direction, file_station.current->flood_direction) << id;
        EXPECT_FALSE(st.file_tides);
        CurrentForecast ours(st, Zone::parse("UTC")), theirs(file_station, Zone::parse("UTC"));
        const CurrentDay a = ours.day({2025, 1, 15}), b = theirs.day({2025, 1, 15});
        const std::int64_t start = a.day.span.start;
        for (std::size_t m = 0; m < a.day.heights.size(); ++m)
            ASSERT_NEAR(a.day.heights[m], ours.speed(double(start + std::int64_t(m))), 2e-5) << id << " minute " << m;
        ASSERT_EQ(a.events.size(), b.events.size()) << id;
        for (std::size_t i = 0; i < a.events.size(); ++i) {
            EXPECT_EQ(a.events[i].kind, b.events[i].kind) << id;
            EXPECT_LE(std::llabs(a.events[i].at - b.events[i].at), 300) << id << " " << kind_name(a.events[i].kind);
        }
    }
    const std::string head = "name = \"X\"\nlatitude = 40\nlongitude = -70\nmean_level = 0\nphase = \"local\"\n";
    const struct {
        std::string fields, says;
    } faults[] = {
        {"units = \"ft\"\nkind = \"current\"\n", "a current station's units are \"knots\" or \"knots^2\""},
        {"units = \"knots\"\nkind = \"river\"\n", "kind must be \"tide\" or \"current\""},
        {"units = \"knots\"\nkind = \"current\"\nflood_direction = 360\n", "flood_direction must be whole degrees"},
        {"units = \"knots\"\nebb_direction = 90\n", "field 'ebb_direction' belongs to a current station"},
    };
    for (const auto& f : faults) {
        try {
            parse_station(head + f.fields + "[constituents]\nM2 = [1, 0]\n", "x.toml");
            ADD_FAILURE() << f.fields << " was read";
        } catch (const StationError& e) {
            EXPECT_NE(std::string(e.what()).find(f.says), std::string::npos) << e.what();
        }
    }
}
