// current_agreement: how closely the current stations of a harmonics file
// follow another predictor's speeds and events (a measurement run by hand;
// host/tools/peer_currents.sh gathers the other predictor's numbers).
//
//   current_agreement stations HARMONICS.tcd REFERENCE_COUNT OFFSET_COUNT
//       A spread sample of the current stations whose names are unique in
//       the file: REFERENCE_COUNT reference stations (knots² ones
//       included as they come) and OFFSET_COUNT offset ones, one a line:
//       id, kind, name (tab-separated).
//   current_agreement compare HARMONICS.tcd PEER_EVENTS PEER_SPEEDS
//       PEER_EVENTS holds "id unix_seconds kind speed" lines (kind as
//       ebbon's JSON names it), the other predictor's events of whole UTC
//       days, its times whole minutes (it prints the minute its instant
//       falls in); PEER_SPEEDS "id unix_seconds speed" lines, its speeds of
//       reference stations at whole minutes.  Printed, for reference and
//       offset stations apart: events matched by kind (the nearest of the
//       same kind within 30 minutes) and missing on either side; the share
//       of events whose minute is within one of the peer's; the largest
//       time difference; the share of speeds within 0.01 knots and the
//       largest; and the largest difference of the minute speeds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/zone.hpp"

using namespace ebbon_host;

namespace {

int list_stations(const HarmonicsIndex& index, std::size_t references, std::size_t offsets) {
    std::map<std::string, int> names;
    for (const HarmonicsStation& s : index.stations()) ++names[s.name];
    std::vector<const HarmonicsStation*> found[2];
    for (const HarmonicsStation& s : index.stations())
        if (s.file == 0 && s.kind == StationKind::current && names[s.name] == 1)
            found[s.reference_record >= 0 ? 1 : 0].push_back(&s);
    for (int k = 0; k < 2; ++k) {
        const std::size_t want = std::min(k == 0 ? references : offsets, found[k].size());
        const std::vector<const HarmonicsStation*>& all = found[k];
        for (std::size_t i = 0; i < want && i < all.size(); ++i) {
            const HarmonicsStation& s = *all[i * all.size() / want];
            std::printf("%s\t%s\t%s\n", s.id.c_str(), k == 0 ? "reference" : "offset", s.name.c_str());
        }
    }
    return 0;
}

struct Peer {
    std::int64_t at;
    std::string kind;
    double speed;
};

struct Tally {
    int peer = 0, matched = 0, missing = 0, extra = 0, within_minute = 0, speed_within = 0;
    double worst_seconds = 0, worst_speed = 0;
    std::map<long, int> minute_differences;  // our minute - the peer's
    void print(const char* what) const {
        std::printf("%s: %d peer events, %d matched by kind, %d of theirs not found, %d of ours not theirs\n", what,
                    peer, matched, missing, extra);
        if (matched == 0) return;
        std::printf("  minute within one of the peer's: %d (%.2f %%); largest |ours - peer minute| %.0f s\n",
                    within_minute, 100.0 * within_minute / matched, worst_seconds);
        std::printf("  speeds within 0.01 knots: %d (%.2f %%); largest difference %.4f knots\n", speed_within,
                    100.0 * speed_within / matched, worst_speed);
        std::printf("  our minute - the peer's:");
        for (const auto& [d, n] : minute_differences) std::printf(" %+ld: %d", d, n);
        std::printf("\n");
    }
};

int compare(const HarmonicsIndex& index, const std::string& events_path, const std::string& speeds_path) {
    std::map<std::string, std::map<long, std::vector<Peer>>> peer;  // id, UTC day
    {
        std::ifstream in(events_path);
        std::string id, kind;
        std::int64_t at;
        double speed;
        for (std::string line; std::getline(in, line);) {
            if (!(std::istringstream(line) >> id >> at >> kind >> speed)) continue;
            peer[id][long(floor_div(at, 86400))].push_back({at, kind, speed});
        }
    }
    std::map<std::string, std::map<long, std::vector<std::pair<std::int64_t, double>>>> speeds;
    {
        std::ifstream in(speeds_path);
        std::string id;
        std::int64_t at;
        double speed;
        for (std::string line; std::getline(in, line);)
            if (std::istringstream(line) >> id >> at >> speed)
                speeds[id][long(floor_div(at, 86400))].push_back({at, speed});
    }
    Tally tally[2];
    double worst_minute_speed = 0;
    std::string worst_minute_at;
    long minute_speeds = 0;
    std::set<std::string> stations[2];
    for (const auto& [id, days] : peer) {
        const auto found = index.find(id);
        if (found.size() != 1) {
            std::fprintf(stderr, "%s: %zu stations\n", id.c_str(), found.size());
            continue;
        }
        const Station st = convert_station(index, *found.front());
        const int k = st.is_offset() ? 1 : 0;
        stations[k].insert(id);
        CurrentForecast forecast(st, Zone::parse("UTC"));
        for (const auto& [day, theirs] : days) {
            const CurrentDay ours = forecast.day(civil_from_days(day));
            Tally& t = tally[k];
            std::vector<bool> used(ours.events.size(), false);
            for (const Peer& p : theirs) {
                ++t.peer;
                std::size_t best = ours.events.size();
                for (std::size_t i = 0; i < ours.events.size(); ++i)
                    if (kind_name(ours.events[i].kind) == p.kind && std::llabs(ours.events[i].at - p.at) <= 1800 &&
                        (best == ours.events.size() ||
                         std::llabs(ours.events[i].at - p.at) < std::llabs(ours.events[best].at - p.at)))
                        best = i;
                if (best == ours.events.size()) {
                    ++t.missing;
                    std::printf("  missing: %s %s %lld %s %.2f\n", id.c_str(),
                                format_date(civil_from_days(day)).c_str(), static_cast<long long>(p.at), p.kind.c_str(),
                                p.speed);
                    continue;
                }
                used[best] = true;
                const CurrentEvent& e = ours.events[best];
                ++t.matched;
                const long minutes = long(floor_div(e.at, 60) - floor_div(p.at, 60));
                ++t.minute_differences[minutes];
                if (std::labs(minutes) <= 1) ++t.within_minute;
                t.worst_seconds = std::max(t.worst_seconds, std::fabs(double(e.at - p.at)));
                // At slack the peer prints its speed at its own instant.
                const bool slack = e.kind == CurrentKind::flood_begins || e.kind == CurrentKind::ebb_begins;
                const double ds = slack ? 0.0 : std::fabs(e.speed - p.speed);
                if (ds <= 0.0051) ++t.speed_within;
                t.worst_speed = std::max(t.worst_speed, ds);
                if (std::labs(minutes) > 1 || ds > 0.0051)
                    std::printf("  %s %s: %s peer %lld %.2f, ours %+lld s %.4f\n", id.c_str(),
                                format_date(civil_from_days(day)).c_str(), p.kind.c_str(), static_cast<long long>(p.at),
                                p.speed, static_cast<long long>(e.at - p.at), e.speed);
            }
            for (std::size_t i = 0; i < used.size(); ++i)
                if (!used[i]) {
                    ++t.extra;
                    std::printf("  ours only: %s %s %lld %s %.4f\n", id.c_str(),
                                format_date(civil_from_days(day)).c_str(), static_cast<long long>(ours.events[i].at),
                                kind_name(ours.events[i].kind), ours.events[i].speed);
                }
            if (k == 0 && speeds.count(id) && speeds[id].count(day))
                for (const auto& [at, speed] : speeds[id][day]) {
                    const double d = std::fabs(
                        double(ours.day.heights[std::size_t((at - std::int64_t(day) * 86400) / 60)]) - speed);
                    ++minute_speeds;
                    if (d > worst_minute_speed) {
                        worst_minute_speed = d;
                        worst_minute_at = id + " " + std::to_string(at);
                    }
                }
        }
    }
    std::printf("reference stations: %zu, offset stations: %zu\n", stations[0].size(), stations[1].size());
    tally[0].print("reference stations");
    tally[1].print("offset stations");
    std::printf("minute speeds of reference stations: %ld, largest difference %.2g knots (%s)\n", minute_speeds,
                worst_minute_speed, worst_minute_at.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stations" && argc == 5) {
        const HarmonicsIndex index = HarmonicsIndex::load({argv[2]});
        return list_stations(index, std::size_t(std::atol(argv[3])), std::size_t(std::atol(argv[4])));
    }
    if (mode == "compare" && argc == 5) {
        const HarmonicsIndex index = HarmonicsIndex::load({argv[2]});
        return compare(index, argv[3], argv[4]);
    }
    std::fprintf(stderr,
                 "usage: current_agreement stations HARMONICS.tcd REFERENCES OFFSETS\n"
                 "       current_agreement compare HARMONICS.tcd PEER_EVENTS PEER_SPEEDS\n");
    return 2;
}
