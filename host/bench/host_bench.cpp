// Benchmark of the host's harmonics-file work: reading the installed file
// into the station index, finding a station, listing every station and
// converting one, against the plain reference of reading every record with
// libtcd alone, in the same process.  The keys and stations asked for
// cycle through the file, as a user's would.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <tcd.h>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/report.hpp"

using namespace ebbon_host;

namespace {

const std::string& installed() {
    static const std::string path = [] {
        const auto paths = harmonics_paths("");
        return paths.empty() ? std::string() : paths.front();
    }();
    return path;
}

const HarmonicsIndex& shared_index() {
    static const HarmonicsIndex index = HarmonicsIndex::load({installed()});
    return index;
}

// Keys a user types: ids, whole names and parts of names, every 37th station.
std::vector<std::string> keys() {
    std::vector<std::string> out;
    const auto& all = shared_index().stations();
    for (std::size_t i = 0; i < all.size(); i += 37) {
        out.push_back(all[i].id);
        out.push_back(all[i].name);
        out.push_back(all[i].name.substr(0, all[i].name.find(',')));
    }
    return out;
}

// The plain reference: libtcd opens the file and reads every record.
void plain_libtcd_read(benchmark::State& state) {
    std::vector<char> name(installed().begin(), installed().end());
    name.push_back('\0');
    auto rec = std::make_unique<TIDE_RECORD>();
    for (auto _ : state) {
        open_tide_db(name.data());
        const NV_U_INT32 n = get_tide_db_header().number_of_records;
        for (NV_U_INT32 r = 0; r < n; ++r) read_tide_record(NV_INT32(r), rec.get());
        benchmark::DoNotOptimize(rec->header.latitude);
        close_tide_db();
    }
}
BENCHMARK(plain_libtcd_read)->Unit(benchmark::kMillisecond);

// What `ebbon day --station KEY` does before the module's calls: read the
// file, find the key, convert the station.
void load_find_convert(benchmark::State& state) {
    const std::vector<std::string> k = keys();
    std::size_t i = 0;
    for (auto _ : state) {
        const HarmonicsIndex index = HarmonicsIndex::load({installed()});
        const auto found = index.find(k[i++ % k.size()]);
        const HarmonicsStation* s = found.front();
        if (s->kind != StationKind::current) benchmark::DoNotOptimize(convert_station(index, *s).amplitude);
    }
}
BENCHMARK(load_find_convert)->Unit(benchmark::kMillisecond);

// The lookup alone, in a loaded index.
void find_in_index(benchmark::State& state) {
    const std::vector<std::string> k = keys();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(shared_index().find(k[i++ % k.size()]).size());
}
BENCHMARK(find_in_index)->Unit(benchmark::kMicrosecond);

// `ebbon stations`: every station, formatted as text.
void list_every_station(benchmark::State& state) {
    for (auto _ : state) {
        Buffer out;
        write_stations(out, Format::text, list_catalogue(shared_index(), nullptr, "", nullptr, 0, std::nullopt, ""));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(list_every_station)->Unit(benchmark::kMillisecond);

// `ebbon stations --near`: every station ordered by distance from a point
// that moves from call to call.
void list_nearest(benchmark::State& state) {
    double point[2] = {47.6, -122.3};
    for (auto _ : state) {
        point[0] = point[0] > 60 ? 20 : point[0] + 0.7;
        benchmark::DoNotOptimize(list_stations(shared_index(), "", point, 10).size());
    }
}
BENCHMARK(list_nearest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
