// ebbon_bench.cpp - speed of the module's cosine and of one call, as ratios
// against plain references in the same process:
//   cos/<form>, cos/std                86,400 cosines of one day's angles
//   synthesis/<form>                   the daily synthesis, the same day every time
//   synthesis_varying/<form>           the daily synthesis, another station-day each time
//   synthesis/std_cos, synthesis_varying/std_cos
//                                      the plain synthesis with the platform cos
//   ebbon/<form>                       one full call, the same station-day every time
//   ebbon_varying/<form>               one full call, another date and station each time
//   sun_search                         sunrise and sunset alone
//   yardstick_NOT_EXACT_varying        a yardstick, not the module: one call's
//                                      steps with the synthesis done by a
//                                      minimal 8-lane cosine of no fixed bits
//                                      (bench/yardstick_avx512.cpp), another
//                                      date and station each time
// The varying cases cycle through 64 station-days (dates from 1950 to 2100,
// stations in both hemispheres and at both signs of longitude), so that no
// branch or cache learns one day.  Each benchmark runs in several
// repetitions, interleaved at random with the others, so that a noisy
// machine slows all alike; the table after the runs gives the fastest
// repetition of each against the fastest of synthesis_varying/std_cos (and
// of cos/std for the cosines alone).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ebbon.h"
#include "entry/entry.h"
#include "forms/forms.h"
#include "math/cosine.h"
#include "sun/sun.h"
#include "tide/synthesis_lanes.h"
#include "tide/tide.h"
#if defined(EBBON_BENCH_YARDSTICK)
#include "yardstick.h"
#endif

namespace {

// A station-day with every constituent present: amplitudes 1 ... 0.05,
// phase lags spread over the circle (Guam-like position, 1 March 2024).
struct station_day {
    ebbon_date date{2024, 3, 1};
    ebbon_station station{13.0f, 26.0f, 144.0f, 39.0f, 50.0f, 0.0f, 0.0f};
    float amplitudes[EBBON_CONSTITUENTS];
    float phase_lags[EBBON_CONSTITUENTS];
    float heights[EBBON_MINUTES];
};

station_day make_day(int k) {
    station_day s;
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        s.amplitudes[i] = 1.0f / static_cast<float>(1 + (i + k) % 20);
        s.phase_lags[i] = static_cast<float>((i * 137 + k * 29) % 360);
    }
    if (k > 0) {
        s.date = {1950 + (k * 37) % 151, 1 + (k * 5) % 12, 1 + (k * 11) % 28};
        s.station = {static_cast<float>((k * 23) % 140 - 70),
                     static_cast<float>((k * 7) % 60),
                     static_cast<float>((k * 67) % 360 - 180),
                     0.0f,
                     50.0f,
                     0.0f,
                     0.0f};
    }
    return s;
}

station_day& day() {
    static station_day d = make_day(0);
    return d;
}

constexpr int varying_count = 64;

std::vector<station_day>& varying_days() {
    static std::vector<station_day> v = [] {
        std::vector<station_day> days;
        for (int k = 1; k <= varying_count; ++k) days.push_back(make_day(k));
        return days;
    }();
    return v;
}

// The tide tables of a station-day, as the export forms them.
eb::tide_day tide_of(const station_day& d) {
    eb::tide_day r;
    for (int i = 0; i < eb::constituent_count; ++i) {
        r.amplitude[i] = static_cast<double>(d.amplitudes[i]);
        r.phase_lag[i] = static_cast<double>(d.phase_lags[i]);
    }
    r.station_longitude = static_cast<double>(d.station.lon_deg) + static_cast<double>(d.station.lon_min) / 60.0;
    const int32_t day_number = eb::day_of_year(d.date.year, d.date.month, d.date.day);
    eb::equilibrium_arguments(r, &d.date.year, &day_number);
    return r;
}

const eb::tide_day& tide() {
    static const eb::tide_day t = tide_of(day());
    return t;
}

const std::vector<eb::tide_day>& varying_tides() {
    static const std::vector<eb::tide_day> v = [] {
        std::vector<eb::tide_day> t;
        for (const station_day& d : varying_days()) t.push_back(tide_of(d));
        return t;
    }();
    return v;
}

// The 86,400 angles of the day, in the synthesis's order.
const std::vector<double>& day_angles() {
    static const std::vector<double> xs = [] {
        const eb::tide_day& td = tide();
        std::vector<double> v;
        for (int m = 0; m < EBBON_MINUTES; ++m) {
            const double t = eb::minute_hours.hours[m];
            for (int i = 0; i < eb::constituent_count; ++i) {
                v.push_back(((eb::speed[i] * t + td.phase_arg[i]) - td.phase_lag[i]) * eb::tide_deg_to_rad);
            }
        }
        return v;
    }();
    return xs;
}

double platform_cos(double x) { return std::cos(x); }

void force(benchmark::State& state, eb::form_id form) {
    if (!eb::force_form(form)) {
        state.SkipWithError("form not available on this machine");
    }
}

void bm_cos(benchmark::State& state, eb::form_id form) {
    force(state, form);
    const std::vector<double>& xs = day_angles();
    std::vector<double> ys(xs.size());
    for (auto _ : state) {
        eb::cos_array(xs.data(), ys.data(), static_cast<int>(xs.size()));
        benchmark::DoNotOptimize(ys.data());
        benchmark::ClobberMemory();
    }
}

void bm_cos_std(benchmark::State& state) {
    const std::vector<double>& xs = day_angles();
    std::vector<double> ys(xs.size());
    for (auto _ : state) {
        for (size_t i = 0; i < xs.size(); ++i) {
            ys[i] = std::cos(xs[i]);
        }
        benchmark::DoNotOptimize(ys.data());
        benchmark::ClobberMemory();
    }
}

void bm_synthesis(benchmark::State& state, eb::form_id form) {
    force(state, form);
    const eb::tide_day& td = tide();
    for (auto _ : state) {
        eb::synthesize_heights(td, 50.0, day().heights);
        benchmark::ClobberMemory();
    }
}

void bm_synthesis_varying(benchmark::State& state, eb::form_id form) {
    force(state, form);
    const std::vector<eb::tide_day>& tides = varying_tides();
    size_t k = 0;
    for (auto _ : state) {
        eb::synthesize_heights(tides[k], 50.0, day().heights);
        k = (k + 1) % tides.size();
        benchmark::ClobberMemory();
    }
}

void bm_synthesis_std(benchmark::State& state) {
    const eb::tide_day& td = tide();
    for (auto _ : state) {
        eb::synthesize_plain<platform_cos>(td, 50.0, day().heights);
        benchmark::ClobberMemory();
    }
}

void bm_synthesis_varying_std(benchmark::State& state) {
    const std::vector<eb::tide_day>& tides = varying_tides();
    size_t k = 0;
    for (auto _ : state) {
        eb::synthesize_plain<platform_cos>(tides[k], 50.0, day().heights);
        k = (k + 1) % tides.size();
        benchmark::ClobberMemory();
    }
}

void bm_ebbon(benchmark::State& state, eb::form_id form) {
    force(state, form);
    station_day& d = day();
    for (auto _ : state) {
        ebbon(&d.date, &d.station, d.amplitudes, d.phase_lags, d.heights);
        benchmark::ClobberMemory();
    }
}

void bm_ebbon_varying(benchmark::State& state, eb::form_id form) {
    force(state, form);
    std::vector<station_day>& days = varying_days();
    size_t k = 0;
    for (auto _ : state) {
        station_day& d = days[k];
        ebbon(&d.date, &d.station, d.amplitudes, d.phase_lags, d.heights);
        k = (k + 1) % days.size();
        benchmark::ClobberMemory();
    }
}

void bm_sun_search(benchmark::State& state) {
    const station_day& d = day();
    const double latitude = d.station.lat_deg + d.station.lat_min / 60.0;
    const double longitude = d.station.lon_deg + d.station.lon_min / 60.0;
    eb::sun_day sun{{d.date.year, d.date.month, d.date.day}, {}, {}};
    for (auto _ : state) {
        eb::sun_clock_times(sun, latitude, longitude);
        benchmark::DoNotOptimize(sun);
    }
}

#if defined(EBBON_BENCH_YARDSTICK)
// The steps of one call (src/entry/ebbon.cpp) with the yardstick synthesis.
void yardstick_call(const station_day& d, float* heights, float* sunrise, float* sunset) {
    eb::tide_day tide = tide_of(d);
    const double latitude = static_cast<double>(d.station.lat_deg) + static_cast<double>(d.station.lat_min) / 60.0;
    const double longitude = tide.station_longitude;
    yardstick_synthesis_not_exact(tide, static_cast<double>(d.station.mean_level), heights);
    eb::sun_day sun;
    eb::sun_times(sun, &d.date.year, &d.date.month, &d.date.day, &latitude, &longitude, sunrise, sunset);
}

void bm_yardstick_varying(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx512f")) {
        state.SkipWithError("the yardstick needs AVX-512F");
        return;
    }
    std::vector<station_day>& days = varying_days();
    size_t k = 0;
    float sunrise, sunset;
    for (auto _ : state) {
        station_day& d = days[k];
        yardstick_call(d, d.heights, &sunrise, &sunset);
        k = (k + 1) % days.size();
        benchmark::DoNotOptimize(sunrise);
        benchmark::DoNotOptimize(sunset);
        benchmark::ClobberMemory();
    }
}

// The yardstick computes the same heights, only less exactly: its largest
// difference from the module's over the varying days, as a share of the
// summed amplitudes.
double yardstick_error() {
    double worst = 0.0;
    for (const station_day& d : varying_days()) {
        station_day a = d, b = d;
        float sunrise, sunset;
        ebbon(&a.date, &a.station, a.amplitudes, a.phase_lags, a.heights);
        yardstick_call(b, b.heights, &sunrise, &sunset);
        double range = 0.0;
        for (float x : d.amplitudes) range += x;
        for (int m = 0; m < EBBON_MINUTES; ++m) {
            const double e = std::fabs(static_cast<double>(a.heights[m]) - b.heights[m]) / range;
            worst = e > worst ? e : worst;
        }
    }
    return worst;
}
#endif

// Collects the fastest time of every benchmark for the ratio table.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (!r.error_occurred && r.aggregate_name == "min") {
                ns[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_ratios(const std::map<std::string, double>& ns) {
    auto find = [&](const std::string& name) {
        auto it = ns.find(name);
        return it == ns.end() ? 0.0 : it->second;
    };
    const double reference = find("synthesis_varying/std_cos");
    const double cos_std = find("cos/std");
    std::printf("\nfastest repetitions, speed-up against synthesis_varying/std_cos (%.1f us):\n", reference);
    for (const auto& [name, t] : ns) {
        if (reference > 0.0 && name != "synthesis_varying/std_cos" && name.rfind("cos/", 0) != 0) {
            std::printf("  %-28s %10.1f us  %6.2fx\n", name.c_str(), t, reference / t);
        }
    }
    const double yardstick = find("yardstick_NOT_EXACT_varying");
    if (yardstick > 0.0) {
        std::printf("against the yardstick (NOT EXACT, %.1f us a call), time of the call / yardstick:\n", yardstick);
        for (const auto& [name, t] : ns) {
            if (name.rfind("ebbon_varying/", 0) == 0) {
                std::printf("  %-28s %10.1f us  %6.2f\n", name.c_str(), t, t / yardstick);
            }
        }
    }
    std::printf("speed-up of the cosine against cos/std (%.1f us for 86,400):\n", cos_std);
    for (const auto& [name, t] : ns) {
        if (cos_std > 0.0 && name.rfind("cos/", 0) == 0 && name != "cos/std") {
            std::printf("  %-28s %10.1f us  %6.2fx\n", name.c_str(), t, cos_std / t);
        }
    }
}

double fastest(const std::vector<double>& v) {
    double m = v.empty() ? 0.0 : v[0];
    for (double x : v) {
        m = x < m ? x : m;
    }
    return m;
}

void add(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Repetitions(7)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    for (int f = 0; f < eb::form_count; ++f) {
        const auto form = static_cast<eb::form_id>(f);
        const std::string name = eb::form_name(form);
        add(benchmark::RegisterBenchmark(("cos/" + name).c_str(), bm_cos, form));
        add(benchmark::RegisterBenchmark(("synthesis/" + name).c_str(), bm_synthesis, form));
        add(benchmark::RegisterBenchmark(("synthesis_varying/" + name).c_str(), bm_synthesis_varying, form));
        add(benchmark::RegisterBenchmark(("ebbon/" + name).c_str(), bm_ebbon, form));
        add(benchmark::RegisterBenchmark(("ebbon_varying/" + name).c_str(), bm_ebbon_varying, form));
    }
    add(benchmark::RegisterBenchmark("cos/std", bm_cos_std));
    add(benchmark::RegisterBenchmark("synthesis/std_cos", bm_synthesis_std));
    add(benchmark::RegisterBenchmark("synthesis_varying/std_cos", bm_synthesis_varying_std));
    add(benchmark::RegisterBenchmark("sun_search", bm_sun_search));
#if defined(EBBON_BENCH_YARDSTICK)
    add(benchmark::RegisterBenchmark("yardstick_NOT_EXACT_varying", bm_yardstick_varying));
    if (__builtin_cpu_supports("avx512f")) {
        std::printf(
            "yardstick (NOT EXACT): largest height difference from the module %.2g of the "
            "summed amplitudes\n",
            yardstick_error());
    }
#endif
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter.ns);
    benchmark::Shutdown();
    return 0;
}
