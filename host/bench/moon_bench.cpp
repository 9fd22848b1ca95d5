// Benchmark of the moon's searches: a year of moonrises, moonsets and
// phases at one station, against the plain reference of a year of the
// module's sun search (ebbon_core::sun_times_at, one call per day) at the
// same station, in the same process.  The year moves from run to run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ebbon_core.h"
#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/moon.hpp"
#include "ebbon_host/station.hpp"

using namespace ebbon_host;

namespace {

constexpr double latitude = 47.6026, longitude = -122.3393;  // Seattle

int next_year() {
    static int year = 2020;
    return year = year >= 2030 ? 2020 : year + 1;
}

// The reference: 365 days of the module's sunrise and sunset.
void sun_year_reference(benchmark::State& state) {
    for (auto _ : state) {
        const long first = days_from_civil({next_year(), 1, 1});
        float rise = 0, set = 0;
        for (long day = first; day < first + 365; ++day) {
            const CivilDate c = civil_from_days(day);
            const ebbon_date d = {c.year, c.month, c.day};
            ebbon_core::sun_times_at(&d, latitude, longitude, -480, &rise, &set);
            benchmark::DoNotOptimize(rise + set);
        }
    }
}
BENCHMARK(sun_year_reference)->Unit(benchmark::kMillisecond);

// A year of moonrises and moonsets (one search per day) and the year's phases.
void moon_year(benchmark::State& state) {
    for (auto _ : state) {
        const std::int64_t from = days_from_civil({next_year(), 1, 1}) * 86400LL, to = from + 365 * 86400LL;
        benchmark::DoNotOptimize(moon_rise_set(latitude, longitude, from, to).size());
        benchmark::DoNotOptimize(moon_phases(from, to).size());
    }
}
BENCHMARK(moon_year)->Unit(benchmark::kMillisecond);

// The two parts alone.
void moon_year_rise_set(benchmark::State& state) {
    for (auto _ : state) {
        const std::int64_t from = days_from_civil({next_year(), 1, 1}) * 86400LL;
        benchmark::DoNotOptimize(moon_rise_set(latitude, longitude, from, from + 365 * 86400LL).size());
    }
}
BENCHMARK(moon_year_rise_set)->Unit(benchmark::kMillisecond);

void moon_year_phases(benchmark::State& state) {
    for (auto _ : state) {
        const std::int64_t from = days_from_civil({next_year(), 1, 1}) * 86400LL;
        benchmark::DoNotOptimize(moon_phases(from, from + 365 * 86400LL).size());
    }
}
BENCHMARK(moon_year_phases)->Unit(benchmark::kMillisecond);

// The moon of 365 local days as the day's forecast finds it (Forecast::moon:
// one rise and set search a day, the phases a month at a time, the
// illuminated fraction at each 12:00), in Seattle's zone.
void moon_year_days(benchmark::State& state) {
    Station seattle = builtin_station();
    seattle.lat_deg = 47, seattle.lat_min = 36.158f, seattle.lon_deg = -122, seattle.lon_min = -20.359f;
    for (auto _ : state) {
        Forecast forecast(seattle, Zone::parse("America/Los_Angeles"));
        const long first = days_from_civil({next_year(), 1, 1});
        for (long day = first; day < first + 365; ++day)
            benchmark::DoNotOptimize(forecast.moon(civil_from_days(day)).events.size());
    }
}
BENCHMARK(moon_year_days)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
