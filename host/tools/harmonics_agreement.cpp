// harmonics_agreement: how closely the converted reference stations of a
// harmonics file follow another predictor's minute heights.
//
//   harmonics_agreement HARMONICS.tcd PEER_DIR
//
// PEER_DIR holds stations.tsv (record number, id, name; one reference
// station a line) and heights-YYYY-MM-DD.txt, one file per local day
// (zone time UTC+9): for each station in the order of stations.tsv, the
// 1440 minutes of that day as "unix_seconds height" lines, in the
// station's own units.  Each station-day's error is the RMS of the
// minute differences over the peer's range that day.
//
// Printed, for the conversion the host uses and for variants of it:
// the median over stations of each station's RMS error (pooled over the
// days), the largest station-day error, and the station-days on which the
// variant is worse than the plain conversion (constituents matched by
// their names alone).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

struct PeerDay {
    CivilDate date;
    std::vector<float> heights;  // stations × 1440
};

double relative_rms(const std::array<float, EBBON_MINUTES>& ours, const float* peer) {
    double sum = 0, lo = peer[0], hi = peer[0];
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        const double d = double(ours[m]) - peer[m];
        sum += d * d;
        lo = std::min(lo, double(peer[m]));
        hi = std::max(hi, double(peer[m]));
    }
    return std::sqrt(sum / EBBON_MINUTES) / (hi - lo);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? NAN : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: harmonics_agreement HARMONICS.tcd PEER_DIR\n");
        return 2;
    }
    const HarmonicsIndex index = HarmonicsIndex::load({argv[1]});
    const fs::path dir = argv[2];

    std::vector<const HarmonicsStation*> stations;
    {
        std::ifstream in(dir / "stations.tsv");
        std::string line;
        while (std::getline(in, line)) {
            const int record = std::stoi(line.substr(0, line.find('\t')));
            stations.push_back(&index.stations()[index.files()[0].first_station + std::size_t(record)]);
        }
    }
    std::vector<PeerDay> days;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("heights-")) continue;
        const auto date = parse_date(name.substr(8, 10));
        if (!date) continue;
        PeerDay day{*date, {}};
        day.heights.reserve(stations.size() * EBBON_MINUTES);
        std::ifstream in(entry.path());
        long t;
        float h;
        while (in >> t >> h) day.heights.push_back(h);
        if (day.heights.size() != stations.size() * EBBON_MINUTES) {
            std::fprintf(stderr, "%s: %zu heights, want %zu\n", name.c_str(), day.heights.size(),
                         stations.size() * EBBON_MINUTES);
            return 1;
        }
        days.push_back(std::move(day));
    }
    std::sort(days.begin(), days.end(),
              [](const PeerDay& a, const PeerDay& b) { return days_from_civil(a.date) < days_from_civil(b.date); });

    // The variants: the host's conversion; without the 2MK3 stand-in; with
    // NOAA's M1 uncorrected, or left out; and the plain one.
    struct Variant {
        const char* name;
        std::vector<double> station_rms, day_errors;
    };
    std::vector<Variant> variants = {{"host conversion", {}, {}},
                                     {"without 2MK3 for MO3", {}, {}},
                                     {"M1 not corrected", {}, {}},
                                     {"without NOAA's M1 for M1", {}, {}},
                                     {"plain (names alone)", {}, {}}};
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const HarmonicsStation& hs = *stations[s];
        const Station host = convert_station(index, hs);
        const Station plain = convert_station(index, hs, "", Matching::by_name);
        const Station uncorrected = convert_station(index, hs, "", Matching::uncorrected);
        auto has = [&](std::string_view name) {
            const auto& names = index.files()[hs.file].constituent_names;
            for (const FileConstituent& c : hs.constituents)
                if (names[c.index] == name) return true;
            return false;
        };
        Station no_2mk3 = host, no_m1 = host;
        if (has("2MK3") && !has("MO3")) no_2mk3.amplitude[41] = 0;
        if (has("M1") && !has("M1C")) no_m1.amplitude[11] = 0;
        const Station* versions[] = {&host, &no_2mk3, &uncorrected, &no_m1, &plain};
        for (std::size_t v = 0; v < std::size(versions); ++v) {
            double pooled = 0;
            for (const PeerDay& day : days) {
                std::array<float, EBBON_MINUTES> heights;
                float rise, set;
                predict(*versions[v], day.date, heights, rise, set);
                const double e = relative_rms(heights, &day.heights[s * EBBON_MINUTES]);
                variants[v].day_errors.push_back(e);
                pooled += e * e;
            }
            variants[v].station_rms.push_back(std::sqrt(pooled / double(days.size())));
        }
    }
    std::printf(
        "%zu reference stations, %zu days each; error: RMS of the minute differences over the "
        "peer's range of the day\n",
        stations.size(), days.size());
    std::printf("%-26s %12s %12s %14s %16s\n", "conversion", "median %", "worst st. %", "worst day %",
                "days worse than plain");
    const Variant& plain = variants.back();
    for (const Variant& v : variants) {
        int worse = 0;
        double most = 0;
        for (std::size_t i = 0; i < v.day_errors.size(); ++i)
            if (v.day_errors[i] > plain.day_errors[i] * (1 + 1e-9)) {
                ++worse;
                most = std::max(most, v.day_errors[i] - plain.day_errors[i]);
            }
        std::printf("%-26s %12.4f %12.4f %14.4f %16d (by up to %.4f %%)\n", v.name, 100 * median(v.station_rms),
                    100 * *std::max_element(v.station_rms.begin(), v.station_rms.end()),
                    100 * *std::max_element(v.day_errors.begin(), v.day_errors.end()), worse, 100 * most);
    }
    for (std::size_t i = 0; i < plain.day_errors.size(); ++i)
        if (variants[0].day_errors[i] > plain.day_errors[i] * (1 + 1e-9))
            std::printf("  worse than plain: %-9s %s  %.4f %% against %.4f %% (%.4f %% without 2MK3 for MO3)\n",
                        stations[i / days.size()]->id.c_str(), format_date(days[i % days.size()].date).c_str(),
                        100 * variants[0].day_errors[i], 100 * plain.day_errors[i], 100 * variants[1].day_errors[i]);
    std::printf("\nhost conversion, median over stations by day:");
    for (std::size_t d = 0; d < days.size(); ++d) {
        std::vector<double> e;
        for (std::size_t s = 0; s < stations.size(); ++s) e.push_back(variants[0].day_errors[s * days.size() + d]);
        std::printf("  %s %.4f %%", format_date(days[d].date).c_str(), 100 * median(e));
    }
    std::printf("\n");
    // The stations that agree least, with what the host leaves out.
    std::vector<std::size_t> order(stations.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return variants[0].station_rms[a] > variants[0].station_rms[b]; });
    std::printf("\nleast agreement (host conversion):\n");
    for (std::size_t k = 0; k < 8 && k < order.size(); ++k) {
        const HarmonicsStation& hs = *stations[order[k]];
        const Station st = convert_station(index, hs);
        std::string dropped;
        for (const DroppedConstituent& d : st.dropped) dropped += " " + d.name;
        std::printf("  %-9s %7.3f %%  dropped %.1f %%:%s  %s\n", hs.id.c_str(), 100 * variants[0].station_rms[order[k]],
                    100 * st.dropped_share, dropped.c_str(), hs.name.c_str());
    }
    return 0;
}
