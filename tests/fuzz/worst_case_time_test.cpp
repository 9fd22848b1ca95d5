// A generous worst-case bound on the time of one call of the export, over
// the fuzz seed corpus (worked examples, malformed inputs, bracket ends near
// zero, grazing crossings) and a sweep of every whole-degree latitude on the
// solstices, in a near year and at both ends of the int32 years.
//
// Each input is timed three times and its fastest run counts, so that a
// descheduled run on a loaded machine does not count as the call's cost.
// Built and run in the optimised build only.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "ebbon.h"
#include "fuzz_input.h"

namespace {

using ebbon_fuzz::call_blocks;

constexpr double bound_ms = 100.0;

struct timed_call {
    std::string name;
    double ms;
};

double fastest_of_three_ms(const call_blocks &in) {
    call_blocks c = in;
    static float heights[EBBON_MINUTES];
    double best = 1e300;
    for (int r = 0; r < 3; ++r) {
        ebbon_station station = c.station;
        const auto start = std::chrono::steady_clock::now();
        ebbon(&c.date, &station, c.amplitudes, c.phase_lags, heights);
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return best;
}

std::vector<timed_call> corpus_times() {
    std::vector<timed_call> out;
    for (const ebbon_fuzz::named_input &input : ebbon_fuzz::read_corpus(EBBON_FUZZ_CORPUS)) {
        out.push_back({input.name, fastest_of_three_ms(input.blocks)});
    }
    return out;
}

std::vector<timed_call> sweep_times() {
    std::vector<timed_call> out;
    const ebbon_date days[] = {{2013, 6, 21}, {2013, 12, 21}, {INT32_MIN, 6, 21}, {INT32_MAX, 12, 21}};
    for (const ebbon_date &day : days) {
        for (int lat = -90; lat <= 90; ++lat) {
            call_blocks c{};
            c.date = day;
            c.station = {static_cast<float>(lat), 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
                c.amplitudes[i] = 1.0f;
                c.phase_lags[i] = 6.0f * static_cast<float>(i);
            }
            out.push_back({"sweep " + std::to_string(day.year) + "-" + std::to_string(day.month) + "-" +
                               std::to_string(day.day) + " lat " + std::to_string(lat),
                           fastest_of_three_ms(c)});
        }
    }
    return out;
}

}  // namespace

TEST(worst_case_time, every_call_within_the_bound) {
    std::vector<timed_call> calls = corpus_times();
    ASSERT_GE(calls.size(), 50u) << "seed corpus missing at " << EBBON_FUZZ_CORPUS;
    const std::vector<timed_call> sweep = sweep_times();
    calls.insert(calls.end(), sweep.begin(), sweep.end());
    std::sort(calls.begin(), calls.end(), [](const timed_call &a, const timed_call &b) { return a.ms > b.ms; });
    std::printf("worst_case_time: %zu inputs; slowest (fastest of three runs each):\n", calls.size());
    for (std::size_t i = 0; i < 5 && i < calls.size(); ++i) {
        std::printf("  %8.3f ms  %s\n", calls[i].ms, calls[i].name.c_str());
    }
    std::printf("  median %.3f ms, bound %.0f ms\n", calls[calls.size() / 2].ms, bound_ms);
    for (const timed_call &c : calls) {
        EXPECT_LT(c.ms, bound_ms) << c.name << ": " << c.ms << " ms";
    }
}
