// harmonics_agreement: how closely the reference stations of a harmonics
// file follow another predictor's minute heights, by each heights method.
//
//   harmonics_agreement stations HARMONICS.tcd [offsets]
//       The reference tide stations whose names are unique in the file
//       (with `offsets`, the offset tide stations too), one a line: record
//       number, id, name (tab-separated).
//   harmonics_agreement events HARMONICS.tcd PEER_EVENTS
//       PEER_EVENTS holds "record unix_seconds high|low height" lines, the
//       other predictor's high and low waters of whole UTC days; printed,
//       how far in time and height ours of the same stations lie.
//   harmonics_agreement compare HARMONICS.tcd PEER_DIR [ID...]
//       PEER_DIR holds heights-YYYY-MM-DD.txt, one file per UTC day, of
//       "record unix_seconds height" lines: the other predictor's 1440
//       minute heights of each station, in its own units.
//
// Each station-day's error is the RMS of the minute differences over the
// peer's range that day, for: the file's method through the module (what
// `ebbon day --zone UTC --step 1` prints), the file's method in double
// (FileTides::height), and the module's method.  Printed: the median,
// 90th and 99th percentiles and the worst over the station-days, for all
// days and for each, the worst stations, and the largest difference in
// station units; for each station ID given, each day's error and largest
// difference, and the largest within an hour of a New Year.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

struct Rms {
    double relative = 0;  // RMS over the peer's range
    double largest = 0;   // largest |difference|, station units
};

Rms compare(const std::vector<double>& ours, const std::vector<float>& peer) {
    double sum = 0, lo = peer[0], hi = peer[0], largest = 0;
    for (std::size_t m = 0; m < peer.size(); ++m) {
        const double d = ours[m] - double(peer[m]);
        sum += d * d;
        largest = std::max(largest, std::fabs(d));
        lo = std::min(lo, double(peer[m]));
        hi = std::max(hi, double(peer[m]));
    }
    return {std::sqrt(sum / double(peer.size())) / (hi - lo), largest};
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const std::size_t i = std::size_t(at);
    return i + 1 < v.size() ? v[i] + (at - double(i)) * (v[i + 1] - v[i]) : v[i];
}

void summary(const char* what, const std::vector<double>& e) {
    std::printf("  %-28s median %9.5f %%  90th %9.5f %%  99th %9.5f %%  worst %9.5f %%\n", what, 100 * quantile(e, 0.5),
                100 * quantile(e, 0.9), 100 * quantile(e, 0.99), 100 * quantile(e, 1.0));
}

bool is_tide_reference(const HarmonicsStation& s) { return s.kind == StationKind::reference; }

int list_stations(const HarmonicsIndex& index, bool offsets) {
    std::map<std::string, int> names;
    for (const HarmonicsStation& s : index.stations()) ++names[s.name];
    for (const HarmonicsStation& s : index.stations())
        if (s.file == 0 && (is_tide_reference(s) || (offsets && s.kind == StationKind::offset)) && names[s.name] == 1)
            std::printf("%d\t%s\t%s\n", s.record, s.id.c_str(), s.name.c_str());
    return 0;
}

int compare_all(const HarmonicsIndex& index, const fs::path& dir, const std::vector<std::string>& ids) {
    struct PeerDay {
        CivilDate date;
        std::map<int, std::vector<float>> heights;  // by record
    };
    std::vector<PeerDay> days;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("heights-")) continue;
        const auto date = parse_date(name.substr(8, 10));
        if (!date) continue;
        PeerDay day{*date, {}};
        std::ifstream in(entry.path());
        int record;
        long t;
        float h;
        while (in >> record >> t >> h) day.heights[record].push_back(h);
        days.push_back(std::move(day));
    }
    std::sort(days.begin(), days.end(),
              [](const PeerDay& a, const PeerDay& b) { return days_from_civil(a.date) < days_from_civil(b.date); });

    const char* methods[] = {"file method, through module", "file method, double", "module method"};
    std::vector<double> all[3];
    std::vector<std::vector<double>> by_day[3];
    for (auto& m : by_day) m.resize(days.size());
    struct Worst {
        double relative, largest;
        std::string id, date;
    };
    std::vector<Worst> worst;
    double largest_seen = 0;
    std::vector<double> seam_steps[2];  // the file's method through the module, the module's
    std::vector<double> inside_steps;
    std::size_t station_days = 0;
    const std::size_t first = index.files()[0].first_station;
    for (std::size_t d = 0; d < days.size(); ++d) {
        const std::int64_t from = std::int64_t(days_from_civil(days[d].date)) * EBBON_MINUTES;
        for (const auto& [record, peer] : days[d].heights) {
            if (peer.size() != EBBON_MINUTES) {
                std::fprintf(stderr, "record %d on %s: %zu heights, want %d\n", record,
                             format_date(days[d].date).c_str(), peer.size(), EBBON_MINUTES);
                return 1;
            }
            const HarmonicsStation& hs = index.stations()[first + std::size_t(record)];
            const Station file = convert_station(index, hs);
            const Station module = convert_station(index, hs, "", Matching::checked, HeightsMethod::module);
            std::vector<double> ours[3];
            {
                Forecast f(file, Zone::parse("UTC"));
                for (float h : f.curve(from, EBBON_MINUTES)) ours[0].push_back(h);
                Forecast g(module, Zone::parse("UTC"));
                for (float h : g.curve(from, EBBON_MINUTES)) ours[2].push_back(h);
                for (int m = 0; m < EBBON_MINUTES; ++m) ours[1].push_back(file.file_tides->height(double(from + m)));
            }
            if (std::find(ids.begin(), ids.end(), hs.id) != ids.end()) {
                const Rms r = compare(ours[0], peer);
                const double new_year = double(year_start_minutes(days[d].date.year + (days[d].date.month == 12)));
                double near = 0;
                for (int m = 0; m < EBBON_MINUTES; ++m)
                    if (std::fabs(double(from + m) - new_year) <= 60)
                        near = std::max(near, std::fabs(ours[0][std::size_t(m)] - double(peer[std::size_t(m)])));
                std::printf(
                    "%-9s %s  file method through the module: %.5f %%, largest difference %.7f, within "
                    "an hour of New Year %.7f; module method largest %.4f\n",
                    hs.id.c_str(), format_date(days[d].date).c_str(), 100 * r.relative, r.largest, near,
                    compare(ours[2], peer).largest);
            }
            // The change from 14:59 to 15:00 UTC, where one module day ends,
            // against the double sum's: a step of the stitched curve.
            // (and from 11:59 to 12:00, inside a module day, for comparison).
            for (int k : {0, 2}) {
                const double step = (ours[k][900] - ours[k][899]) - (ours[1][900] - ours[1][899]);
                seam_steps[k / 2].push_back(std::fabs(step));
            }
            inside_steps.push_back(std::fabs((ours[0][720] - ours[0][719]) - (ours[1][720] - ours[1][719])));
            for (int k = 0; k < 3; ++k) {
                const Rms r = compare(ours[k], peer);
                all[k].push_back(r.relative);
                by_day[k][d].push_back(r.relative);
                if (k == 0) {
                    worst.push_back({r.relative, r.largest, hs.id, format_date(days[d].date)});
                    largest_seen = std::max(largest_seen, r.largest);
                }
            }
            ++station_days;
        }
    }
    std::printf("%zu station-days on %zu UTC days; error: RMS of the minute differences over the peer's range\n",
                station_days, days.size());
    std::printf("all days:\n");
    for (int k = 0; k < 3; ++k) summary(methods[k], all[k]);
    for (std::size_t d = 0; d < days.size(); ++d) {
        std::printf("%s (%zu stations):\n", format_date(days[d].date).c_str(), by_day[0][d].size());
        for (int k = 0; k < 3; ++k) summary(methods[k], by_day[k][d]);
    }
    std::sort(worst.begin(), worst.end(), [](const Worst& a, const Worst& b) { return a.relative > b.relative; });
    std::printf("least agreement, file method through the module:\n");
    for (std::size_t k = 0; k < 6 && k < worst.size(); ++k)
        std::printf("  %-9s %s  %.5f %%  largest difference %.7f\n", worst[k].id.c_str(), worst[k].date.c_str(),
                    100 * worst[k].relative, worst[k].largest);
    std::printf("largest minute difference of any station-day: %.7f (station units)\n", largest_seen);
    for (int k = 0; k < 2; ++k)
        std::printf(
            "step at 15:00 UTC against the double sum's, %s: median %.2g, worst %.2g; above 1e-5: %zu of %zu\n",
            k == 0 ? "file method through the module" : "module method", quantile(seam_steps[k], 0.5),
            quantile(seam_steps[k], 1.0),
            std::size_t(std::count_if(seam_steps[k].begin(), seam_steps[k].end(), [](double v) { return v > 1e-5; })),
            seam_steps[k].size());
    std::printf("the same from 11:59 to 12:00 UTC, file method through the module: median %.2g, worst %.2g\n",
                quantile(inside_steps, 0.5), quantile(inside_steps, 1.0));
    return 0;
}

int compare_events(const HarmonicsIndex& index, const fs::path& path) {
    struct PeerEvent {
        std::int64_t second;
        TideKind kind;
        double height;
    };
    std::map<int, std::vector<PeerEvent>> peer;
    {
        std::ifstream in(path);
        int record;
        std::int64_t t;
        std::string kind;
        double h;
        while (in >> record >> t >> kind >> h)
            peer[record].push_back({t, kind == "high" ? TideKind::high : TideKind::low, h});
    }
    const std::size_t first = index.files()[0].first_station;
    std::map<std::string, std::vector<double>> minutes, feet;  // by station kind
    int unmatched = 0, extra = 0;
    for (const auto& [record, events] : peer) {
        const HarmonicsStation& hs = index.stations()[first + std::size_t(record)];
        const Station st = convert_station(index, hs);
        Forecast forecast(st, Zone::parse("UTC"));
        std::map<std::int64_t, std::vector<TideEvent>> by_day;  // ours, a UTC day with two hours either side
        for (const PeerEvent& p : events) {
            const std::int64_t from = p.second / 86400 * EBBON_MINUTES - 120;
            auto found = by_day.find(from);
            if (found == by_day.end())
                found = by_day.emplace(from, forecast.extremes(from, from + EBBON_MINUTES + 240)).first;
            const std::vector<TideEvent>& ours = found->second;
            const TideEvent* best = nullptr;
            double best_dt = 1e9;
            for (const TideEvent& o : ours) {
                const double dt = double(from + o.minute) - double(p.second) / 60;
                if (o.kind == p.kind && std::fabs(dt) < std::fabs(best_dt)) best = &o, best_dt = dt;
            }
            if (!best || std::fabs(best_dt) > 30) {
                ++unmatched;
                continue;
            }
            minutes[kind_name(hs.kind)].push_back(std::fabs(best_dt));
            feet[kind_name(hs.kind)].push_back(std::fabs(double(best->height) - p.height));
        }
        // Ours within the peer's days that match none of its events
        for (const auto& [from, ours] : by_day)
            for (const TideEvent& o : ours) {
                const double at = double(from + o.minute);
                // (not the day's first minute: the peer's event may lie in the seconds before it)
                if (at <= double(from + 120) || at >= double(from + 120 + EBBON_MINUTES)) continue;
                const bool matched = std::any_of(events.begin(), events.end(), [&](const PeerEvent& p) {
                    return p.kind == o.kind && std::fabs(at - double(p.second) / 60) <= 30;
                });
                if (!matched && ++extra <= 10)
                    std::printf("  ours alone: %s %s %lld %.4f\n", hs.id.c_str(),
                                o.kind == TideKind::high ? "high" : "low", static_cast<long long>(at),
                                double(o.height));
            }
    }
    for (const auto& entry : minutes) {
        const std::string& kind = entry.first;
        const std::vector<double>& m = entry.second;
        const auto within = [&](double limit) {
            return double(std::count_if(m.begin(), m.end(), [&](double v) { return v <= limit + 1e-9; })) /
                   double(m.size());
        };
        std::printf(
            "%s stations: %zu events; within 1 minute %.2f %%, within 2 %.2f %%; worst %.1f min; "
            "heights: 99th percentile %.4f, worst %.4f\n",
            kind.c_str(), m.size(), 100 * within(1), 100 * within(2), quantile(m, 1.0), quantile(feet[kind], 0.99),
            quantile(feet[kind], 1.0));
    }
    std::printf("peer events with none of ours of the kind within 30 minutes: %d; ours with none of the peer's: %d\n",
                unmatched, extra);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "stations" && (argc == 3 || argc == 4)) || (mode == "compare" && argc >= 4) ||
          (mode == "events" && argc == 4))) {
        std::fprintf(stderr,
                     "usage: harmonics_agreement stations HARMONICS.tcd [offsets]\n"
                     "       harmonics_agreement events HARMONICS.tcd PEER_EVENTS\n"
                     "       harmonics_agreement compare HARMONICS.tcd PEER_DIR [ID...]\n");
        return 2;
    }
    const HarmonicsIndex index = HarmonicsIndex::load({argv[2]});
    if (mode == "stations") return list_stations(index, argc == 4 && std::string(argv[3]) == "offsets");
    if (mode == "events") return compare_events(index, argv[3]);
    return compare_all(index, argv[3], std::vector<std::string>(argv + 4, argv + argc));
}
