// The installed harmonics file (Debian xtide-data): the constituent table
// checked against the file's own speed, equilibrium-argument and
// node-factor tables, and the stations it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <tcd.h>

#include "ebbon.h"
#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/constituents.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/extremes.hpp"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/text.hpp"
#include "ebbon_host/zone.hpp"

using namespace ebbon_host;

namespace {

constexpr double degrees = 3.141592653589793 / 180;

std::string installed_file() {
    const auto paths = harmonics_paths("");
    return paths.empty() ? std::string() : paths.front();
}

// The module's phasor f·e^(i(V0+u)) of one constituent at 00:00 UTC of a
// date, read from its heights: amplitude 1 at longitude 0 with phase lags
// 0 and 90 gives f·cos and f·sin of the angle at each minute (09:00 of the
// zone day is 00:00 UTC).  Also the speed, from the angle's advance over
// the day, degrees per hour.
struct ModulePhase {
    std::complex<double> at_midnight_utc;
    double speed;
};

ModulePhase module_phase(int index, int year, int month, int day) {
    const ebbon_date date{year, month, day};
    ebbon_station station{0, 0, 0, 0, 0, 0, 0};
    float amplitude[EBBON_CONSTITUENTS] = {}, lag[EBBON_CONSTITUENTS] = {};
    static float cosine[EBBON_MINUTES], sine[EBBON_MINUTES];
    amplitude[index] = 1;
    ebbon(&date, &station, amplitude, lag, cosine);
    lag[index] = 90;
    ebbon(&date, &station, amplitude, lag, sine);
    double turned = 0, last = std::atan2(sine[0], cosine[0]);
    for (int m = 1; m < EBBON_MINUTES; ++m) {
        const double a = std::atan2(sine[m], cosine[m]);
        turned += std::remainder(a - last, 2 * 3.141592653589793);
        last = a;
    }
    return {{cosine[540], sine[540]}, turned / degrees / ((EBBON_MINUTES - 1) / 60.0)};
}

// The same from the file's tables, as a predictor using them forms it: the
// node factor of the year and the equilibrium argument at its start,
// advanced at the file's speed.
std::complex<double> file_phase(int constituent, int year, int month, int day, int start_year) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = before[month - 1] + day - 1 + (leap && month > 2 ? 1 : 0);
    const double angle = get_equilibrium(constituent, year - start_year) + get_speed(constituent) * 24.0 * days;
    return std::polar(double(get_node_factor(constituent, year - start_year)), angle * degrees);
}

struct Agreement {
    double speed_difference;  // file's minus the module's, degrees per hour
    double median, worst;     // |V0 + u| differences over the dates, degrees
    double node_ratio;        // the largest ratio of the two f, either way
};

Agreement agreement(const char* file_name, int index, int start_year) {
    const int c = ::find_constituent(const_cast<char*>(file_name));
    EXPECT_GE(c, 0) << file_name;
    std::vector<double> errors;
    double speed = 0, ratio = 1;
    for (int year = 1960; year <= 2040; year += 4)
        for (const auto& [month, day] : {std::pair{1, 10}, std::pair{5, 20}, std::pair{9, 28}}) {
            const ModulePhase ours = module_phase(index, year, month, day);
            const std::complex<double> theirs = file_phase(c, year, month, day, start_year);
            errors.push_back(std::fabs(std::arg(ours.at_midnight_utc / theirs)) / degrees);
            const double r = std::abs(ours.at_midnight_utc) / std::abs(theirs);
            ratio = std::max({ratio, r, 1 / r});
            speed = ours.speed;
        }
    std::sort(errors.begin(), errors.end());
    return {get_speed(c) - speed, errors[errors.size() / 2], errors.back(), ratio};
}

class InstalledFile : public testing::Test {
protected:
    void SetUp() override {
        path_ = installed_file();
        ASSERT_FALSE(path_.empty()) << "no /usr/share/xtide/harmonics-*.tcd: install xtide-data";
    }
    std::string path_;
};

}  // namespace

// Each row of the table has the module's speed, and its argument follows
// the module's V0 + u to within the spread of two nodal models (the file's
// are fixed for each year, the module's are the day's), and so, loosely,
// does its node factor.  The traps a match by name falls into fail.
TEST_F(InstalledFile, EveryConstituentOfTheTableIsTheModulesBySpeedAndArgument) {
    std::vector<char> name(path_.begin(), path_.end());
    name.push_back('\0');
    ASSERT_TRUE(open_tide_db(name.data()));
    const int start = get_tide_db_header().start_year;

    std::array<int, EBBON_CONSTITUENTS> rows{};
    const int m1 = *ebbon_host::find_constituent("M1");
    for (const FileConstituentName& row : file_constituent_names()) {
        ++rows[row.index];
        const std::string file_name(row.file_name);
        const Agreement a = agreement(file_name.c_str(), row.index, start);
        const std::string shown = fmt::format(
            "{}: speed {:.17g} off, argument {:.17g} (median) and {:.17g} "
            "(worst) degrees off, node factors {:.17g} apart",
            file_name, a.speed_difference, a.median, a.worst, a.node_ratio);
        // The widest spreads are the module's own nodal models of M1 and L2
        // (f up to 1.41 and 1.36 times the file's) and MP1 (u 8 degrees
        // from the file's); a wrong constituent is 180 degrees away, drifts
        // off at another speed, or has an f several times the module's.
        EXPECT_LT(a.node_ratio, 1.5) << shown;
        if (row.index == m1) {
            // NOAA's M1 runs faster by the perigee's rate, which the
            // module's M1 carries in its u; its argument follows the
            // module's less closely than the other rows do.
            EXPECT_NEAR(a.speed_difference, 0.00464181, 1e-5) << shown;
            EXPECT_LT(a.median, 30.0) << shown;
            EXPECT_LT(a.worst, 45.0) << shown;
            continue;
        }
        EXPECT_LT(std::fabs(a.speed_difference), 1e-5) << shown;
        EXPECT_LT(a.median, 10.0) << shown;
        EXPECT_LT(a.worst, 20.0) << shown;
    }
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) EXPECT_EQ(rows[i], 1) << constituents()[i].symbol;

    // The stand-in: 2MK3 has MO3's speed and argument, and a node factor
    // at most 10 % away.
    const Agreement mk3 = agreement("2MK3", *ebbon_host::find_constituent("MO3"), start);
    EXPECT_LT(std::fabs(mk3.speed_difference), 1e-5);
    EXPECT_LT(mk3.worst, 5.0) << mk3.worst;
    EXPECT_LT(mk3.node_ratio, 1.15) << mk3.node_ratio;

    // The traps: the file's KJ2 (180 degrees away), OQ2 (another speed)
    // and M1C (the module's speed, but a node factor a third of the
    // module's).
    for (const auto& [file_name, symbol] : {std::pair{"KJ2", "KJ2"}, std::pair{"OQ2", "OQ2"}, std::pair{"M1C", "M1"}}) {
        const Agreement a = agreement(file_name, *ebbon_host::find_constituent(symbol), start);
        EXPECT_TRUE(a.median > 45 || a.node_ratio > 2)
            << file_name << ": argument " << a.median << " degrees off (median), node factors " << a.node_ratio
            << " apart";
    }
    close_tide_db();
}

// NOAA's M1 and the module's differ by a nearly fixed factor and phase:
// measured at 00:00 UTC on 2 July of each year 1970-2070, where the file's
// yearly node factors hold best, the mean of the module's phasor over the
// file's is the correction the conversion applies.
TEST_F(InstalledFile, TheM1CorrectionIsTheMeasuredDifferenceOfTheTwoModels) {
    std::vector<char> name(path_.begin(), path_.end());
    name.push_back('\0');
    ASSERT_TRUE(open_tide_db(name.data()));
    const int start = get_tide_db_header().start_year;
    const int c = ::find_constituent(const_cast<char*>("M1"));
    std::complex<double> sum = 0;
    int n = 0;
    for (int year = 1970; year <= 2070; ++year, ++n)
        sum += module_phase(*ebbon_host::find_constituent("M1"), year, 7, 2).at_midnight_utc /
               file_phase(c, year, 7, 2, start);
    close_tide_db();
    sum /= double(n);
    ASSERT_EQ(file_constituent_corrections().size(), 1u);
    const ModelCorrection& m1 = file_constituent_corrections()[0];
    EXPECT_EQ(m1.file_name, "M1");
    EXPECT_NEAR(1 / std::abs(sum), m1.factor, 0.0005) << fmt::format("got {:.17g}", 1 / std::abs(sum));
    EXPECT_NEAR(std::arg(sum) / degrees, m1.shift, 0.05) << fmt::format("got {:.17g}", std::arg(sum) / degrees);
}

TEST_F(InstalledFile, HoldsNoaasStationsOfEachKind) {
    const HarmonicsIndex index = HarmonicsIndex::load({path_});
    std::map<StationKind, int> count;
    for (const HarmonicsStation& s : index.stations()) ++count[s.kind];
    EXPECT_EQ(index.stations().size(), 5407u);
    EXPECT_EQ(count[StationKind::reference], 1080);
    EXPECT_EQ(count[StationKind::offset], 2490);
    EXPECT_EQ(count[StationKind::current], 1837);
    // 410 ids name a station twice, with its constants and as an offset
    // record of another station: the id finds the one with constants.
    const auto port_allen = index.find("1611347");
    ASSERT_EQ(port_allen.size(), 1u);
    EXPECT_EQ(port_allen.front()->kind, StationKind::reference);
    EXPECT_EQ(index.search("1611347").size(), 2u);
    // Every tide station converts.  NOAA's S6 and M8 are all that is left
    // out, but at Anchorage, whose 114 constituents include 64 the module
    // does not have.
    for (const HarmonicsStation& s : index.stations()) {
        if (s.kind == StationKind::current) continue;
        const Station st = convert_station(index, s);
        const Station& ref = st.is_offset() ? *st.reference : st;
        // The file's method keeps every constituent.
        const HarmonicsStation& hs_ref = s.kind == StationKind::offset ? *index.reference_of(s) : s;
        ASSERT_TRUE(ref.file_tides) << s.id;
        EXPECT_EQ(ref.file_tides->terms().size(), hs_ref.constituents.size()) << s.id;
        if (s.id == "9455920") {
            EXPECT_EQ(ref.dropped.size(), 62u);
            EXPECT_NEAR(ref.dropped_share, 0.116, 0.001);
            continue;
        }
        for (const DroppedConstituent& d : ref.dropped)
            ASSERT_TRUE(d.name == "S6" || d.name == "M8") << s.id << " drops " << d.name;
        EXPECT_LT(ref.dropped_share, 0.05) << s.id;
    }
}

// The ids that name a reference record and its offset record ("(sub)"),
// and the names with letters beyond ASCII (Latin-1 in the file): each
// found by its key, its UTF-8 name and its name without accents.
TEST_F(InstalledFile, TwinRecordsAndLatin1NamesAreFoundByKeyAndName) {
    const HarmonicsIndex index = HarmonicsIndex::load({path_});
    int twins = 0;
    std::vector<std::string> beyond_ascii;
    for (const HarmonicsStation& s : index.stations()) {
        if (s.is_sub_twin()) {
            ++twins;
            const HarmonicsStation* ref = index.twin_of(s);
            ASSERT_NE(ref, nullptr) << s.id;
            EXPECT_EQ(index.twin_of(*ref), &s) << s.id;
            EXPECT_EQ(s.name, ref->name + " (sub)") << s.id;
        }
        if (std::any_of(s.name.begin(), s.name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            beyond_ascii.push_back(s.id);
        EXPECT_EQ(printable(s.name), s.name) << s.id;  // valid UTF-8, no control characters
    }
    EXPECT_EQ(twins, 410);  // 407 of tide stations, 3 of currents
    EXPECT_EQ(beyond_ascii, (std::vector<std::string>{"8762888", "9414317", "9758053", "9759197", "9759394", "9759421",
                                                      "9414317", "9759394"}));
    const struct {
        const char* key;
        const char* id;  // nullptr: none found
        const char* name;
        const char* twin;  // the other record's key, when the key fits both
    } cases[] = {
        {"9462721", "9462721", "Trident Bay, Akun Island, Aleutian Islands, Alaska", "9462721/sub"},
        {"9462721/sub", "9462721", "Trident Bay, Akun Island, Aleutian Islands, Alaska (sub)", nullptr},
        {"8415490/SUB", "8415490", "Rockland, Penobscot River, Maine (sub)", nullptr},
        {"Trident Bay, Akun Island, Aleutian Islands, Alaska (sub)", "9462721",
         "Trident Bay, Akun Island, Aleutian Islands, Alaska (sub)", nullptr},
        {"trident bay", "9462721", "Trident Bay, Akun Island, Aleutian Islands, Alaska", "9462721/sub"},
        {"PUG1716_3", "PUG1716_3", "Waldron Island, 1.7 nm west of (Depth 158.5ft), Washington Current",
         "PUG1716_3/sub"},
        {"Mayag\xc3\xbc"
         "ez, Puerto Rico",
         "9759394",
         "Mayag\xc3\xbc"
         "ez, Puerto Rico",
         nullptr},
        {"mayaguez, puerto rico", "9759394",
         "Mayag\xc3\xbc"
         "ez, Puerto Rico",
         nullptr},
        {"Derniere", "8762888", "East Isle Derni\xc3\xa8re, Lake Pelto, Louisiana", nullptr},
        {"PE\xc3\x91UELAS", "9758053", "Pe\xc3\xb1uelas (Punta Guayanilla), Puerto Rico", nullptr},
        {"Pier 22\xc2\xbd", "9414317", "Rincon Point, Pier 22\xc2\xbd, San Francisco Bay, California", "9414317/sub"},
        {"9447130/sub", nullptr, nullptr, nullptr},  // Seattle has no offset record
    };
    for (const auto& c : cases) {
        const HarmonicsStation* twin = nullptr;
        const auto found = index.find(c.key, &twin);
        if (!c.id) {
            EXPECT_TRUE(found.empty()) << c.key;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.key;
        EXPECT_EQ(found.front()->id, c.id) << c.key;
        EXPECT_EQ(found.front()->name, c.name) << c.key;
        EXPECT_EQ(twin ? HarmonicsIndex::key_of(*twin) : std::string("none"), c.twin ? c.twin : "none") << c.key;
    }
}

namespace {

// Another predictor's high and low waters (tests/data/peer-events-*.txt):
// blocks of "# [id |] name | date | zone", the name, the position, then
// "YYYY-MM-DD  H:MM AM ZZZ  height feet  High Tide" lines in local time.
struct PeerEvent {
    long utc_minute;  // minutes since 1970-01-01 00:00 UTC
    TideKind kind;
    float height;      // feet
    std::string zone;  // the abbreviation the predictor printed
    std::string line;
};
struct PeerBlock {
    std::string key;  // the id where the block has one, else the name
    CivilDate date;   // the local day
    std::vector<PeerEvent> events;
};

int zone_hours(const std::string& abbreviation) {
    static const std::map<std::string, int> offsets = {{"HST", -10}, {"AKST", -9}, {"AKDT", -8}, {"PST", -8},
                                                       {"PDT", -7},  {"MST", -7},  {"MDT", -6},  {"CST", -6},
                                                       {"CDT", -5},  {"EST", -5},  {"EDT", -4}};
    return offsets.at(abbreviation);
}

std::vector<PeerBlock> read_peer_events(const std::string& path) {
    std::ifstream in(path);
    std::vector<PeerBlock> blocks;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("# ")) {
            if (line.find(" | ") == std::string::npos) continue;  // a comment
            std::vector<std::string> parts;
            std::stringstream fields(line.substr(2));
            for (std::string p; std::getline(fields, p, '|');)
                parts.push_back(
                    p.substr(p.find_first_not_of(' '), p.find_last_not_of(' ') - p.find_first_not_of(' ') + 1));
            blocks.push_back({parts[0], *parse_date(parts[parts.size() - 2]), {}});
            std::getline(in, line);  // name
            std::getline(in, line);  // position
            continue;
        }
        int y, mo, d, h, mi;
        char ampm[3], zone[8], kind[8];
        float height;
        if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d %2s %7s %f feet %7s", &y, &mo, &d, &h, &mi, ampm, zone, &height,
                        kind) != 9)
            continue;
        const int hour24 = h % 12 + (ampm[0] == 'P' ? 12 : 0);
        const long local = days_from_civil({y, mo, d}) * 1440 + hour24 * 60 + mi;
        blocks.back().events.push_back(
            {local - zone_hours(zone) * 60, kind[0] == 'H' ? TideKind::high : TideKind::low, height, zone, line});
    }
    return blocks;
}

struct Matched {
    int events = 0, within_1_minute = 0;
    double worst_minutes = 0, worst_feet = 0;
};

// Our high and low waters of the same local day, in the station's own
// zone, each with the zone's abbreviation at its minute.
Matched match(const HarmonicsIndex& index, const std::vector<PeerBlock>& blocks, std::string& report) {
    Matched m;
    for (const PeerBlock& block : blocks) {
        const auto found = index.find(block.key);
        EXPECT_EQ(found.size(), 1u) << block.key;
        if (found.size() != 1) continue;
        const Station station = convert_station(index, *found.front());
        Forecast forecast(station, Zone::parse(station.zone));
        const Day day = forecast.day(block.date);
        std::vector<PeerEvent> ours;
        for (const TideEvent& e : day.extremes)
            ours.push_back(
                {long(day.span.start + e.minute), e.kind, e.height, day.span.span_at(e.minute).abbreviation, ""});
        EXPECT_EQ(ours.size(), block.events.size()) << block.key << " " << format_date(block.date);
        for (const PeerEvent& p : block.events) {
            const PeerEvent* best = nullptr;
            for (const PeerEvent& o : ours)
                if (o.kind == p.kind &&
                    (!best || std::labs(o.utc_minute - p.utc_minute) < std::labs(best->utc_minute - p.utc_minute)))
                    best = &o;
            EXPECT_NE(best, nullptr) << p.line;
            if (!best) continue;
            const double dt = double(best->utc_minute - p.utc_minute), dh = double(best->height) - p.height;
            EXPECT_EQ(best->zone, p.zone) << block.key << ": " << p.line;
            EXPECT_LE(std::fabs(dt), 10) << block.key << ": " << p.line << " is not on our day";
            ++m.events;
            if (std::fabs(dt) <= 1)
                ++m.within_1_minute;
            else
                report += fmt::format("  {}: {}  ours {:+.0f} min {:+.2f} ft\n", block.key, p.line, dt, dh);
            m.worst_minutes = std::max(m.worst_minutes, std::fabs(dt));
            m.worst_feet = std::max(m.worst_feet, std::fabs(dh));
        }
    }
    return m;
}

}  // namespace

// The other predictor works from the same constants by the file's method,
// as ours does: at least 99 % of the events within a minute (ours are at
// whole minutes), every height within the peer's rounding to 0.01 ft, on
// the same local day and clock, across both US clock changes of 2024.
TEST_F(InstalledFile, HighAndLowWatersAgreeWithAnotherPredictors) {
    const HarmonicsIndex index = HarmonicsIndex::load({path_});
    for (const char* file : {"peer-events-local-zones.txt", "peer-events-offset-stations.txt"}) {
        std::string report;
        const Matched m = match(index, read_peer_events(std::string(EBBON_HOST_TEST_DATA) + "/" + file), report);
        std::printf("%s: %d of %d events within a minute; worst %.0f min, %.4f ft\n%s", file, m.within_1_minute,
                    m.events, m.worst_minutes, m.worst_feet, report.c_str());
        EXPECT_GE(m.within_1_minute * 100, m.events * 99) << file;
        EXPECT_LE(m.worst_feet, 0.0051) << file;
    }
}

// A year of UTC days at three stations with long stands.  The curve steps
// where the module's days meet (15:00 UTC), and float rounding makes runs
// of equal heights; neither may make extremes: the extremes at 14:59 and
// 15:00, counted over the three stations, are no more than at any other
// two adjacent minutes of the day, and no high and low lie closer than 10
// minutes with heights less than a thousandth of the day's range apart.
// The heights only narrow where the rate is looked at: looking at it
// every minute finds the same extremes.
TEST_F(InstalledFile, ExtremesAreTurningPointsOfTheCurveNotOfItsSeams) {
    const HarmonicsIndex index = HarmonicsIndex::load({path_});
    const std::int64_t from = std::int64_t(days_from_civil({2025, 1, 1})) * 1440;
    const std::int64_t to = std::int64_t(days_from_civil({2026, 1, 1})) * 1440;
    const long n = long(to - from);
    std::array<int, 1440> at_minute{};
    for (const char* id : {"8729840", "8771450", "1612340"}) {
        const auto found = index.find(id);
        ASSERT_EQ(found.size(), 1u) << id;
        Forecast forecast(convert_station(index, *found.front()), Zone::parse("UTC"));
        const std::vector<TideEvent> events = forecast.extremes(from, to);
        const std::vector<float> heights = forecast.curve(from, n);
        for (const TideEvent& e : events) ++at_minute[std::size_t(e.minute % 1440)];
        for (std::size_t i = 1; i < events.size(); ++i) {
            const TideEvent &a = events[i - 1], &b = events[i];
            EXPECT_NE(a.kind, b.kind) << id << " at minute " << b.minute;
            if (b.minute - a.minute >= 10) continue;
            const auto day = heights.begin() + a.minute / 1440 * 1440;
            const auto [low, high] = std::minmax_element(day, day + 1440);
            EXPECT_GE(std::fabs(double(a.height) - b.height), 1e-3 * (double(*high) - *low))
                << id << ": " << a.height << " at minute " << a.minute << ", " << b.height << " at " << b.minute;
        }
        const RateOfChange rate = [&](double m) { return forecast.rate(double(from - 1440) + m); };
        const std::vector<float> flat(std::size_t(n + 2880), 0.0f);
        const std::vector<Extreme> everywhere = find_extremes(flat, 1440, std::size_t(1440 + n), rate);
        EXPECT_EQ(everywhere.size(), events.size()) << id;
        for (std::size_t i = 0; i < std::min(events.size(), everywhere.size()); ++i) {
            EXPECT_EQ(long(everywhere[i].index) - 1440, events[i].minute) << id;
            EXPECT_EQ(everywhere[i].kind, events[i].kind) << id << " at minute " << events[i].minute;
        }
    }
    const int seam = at_minute[899] + at_minute[900];
    int elsewhere = 0;
    for (int m = 0; m + 1 < 1440; ++m)
        if (m < 898 || m > 900) elsewhere = std::max(elsewhere, at_minute[m] + at_minute[m + 1]);
    std::printf("extremes at 14:59-15:00 UTC: %d; at most %d at any other two minutes\n", seam, elsewhere);
    EXPECT_LE(seam, elsewhere);
}
