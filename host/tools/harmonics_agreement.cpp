// harmonics_agreement: how closely the reference stations of a harmonics
// file follow another predictor's minute heights, by each heights method.
//
//   harmonics_agreement stations HARMONICS.tcd
//       The reference tide stations whose names are unique in the file,
//       one a line: record number, id, name (tab-separated).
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

int list_stations(const HarmonicsIndex& index) {
    std::map<std::string, int> names;
    for (const HarmonicsStation& s : index.stations()) ++names[s.name];
    for (const HarmonicsStation& s : index.stations())
        if (s.file == 0 && is_tide_reference(s) && names[s.name] == 1)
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
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "stations" && argc == 3) || (mode == "compare" && argc >= 4))) {
        std::fprintf(stderr,
                     "usage: harmonics_agreement stations HARMONICS.tcd\n"
                     "       harmonics_agreement compare HARMONICS.tcd PEER_DIR [ID...]\n");
        return 2;
    }
    const HarmonicsIndex index = HarmonicsIndex::load({argv[2]});
    return mode == "stations" ? list_stations(index)
                              : compare_all(index, argv[3], std::vector<std::string>(argv + 4, argv + argc));
}
