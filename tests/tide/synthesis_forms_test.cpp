// The daily synthesis gives the same heights, bit for bit, with every form
// of the cosine (and so the same as the plain minute-by-minute loop with the
// scalar kernel), for a table of station-days: near and far years, both
// hemispheres, longitudes of both signs, angles on multiples of 90 degrees,
// negative zeros and inputs with NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "ebbon.h"
#include "forms/forms.h"
#include "math/cosine.h"

namespace {

struct station_day {
    ebbon_date date;
    ebbon_station station;
    float amplitudes[EBBON_CONSTITUENTS];
    float phase_lags[EBBON_CONSTITUENTS];
};

std::vector<station_day> station_days() {
    const ebbon_date dates[] = {{2024, 3, 1}, {2000, 1, 1},  {1970, 6, 30}, {2050, 12, 31}, {2100, 2, 28},
                                {1800, 7, 4}, {2500, 9, 15}, {-3000, 1, 1}, {40000, 5, 5},  {2000000, 1, 1}};
    const float positions[][4] = {{35, 30, 135, 0}, {13, 26, 144, 39},   {-33, -51, 151, 12}, {64, 8, -21, -56},
                                  {0, 0, 0, 0},     {-77, -50, 166, 40}, {51, 28, -0, -1},    {21, 18, -157, -52}};
    std::mt19937_64 rng(7);
    auto uniform = [&](double lo, double hi) {
        return static_cast<float>(lo + (hi - lo) * static_cast<double>(rng() >> 11) * 0x1p-53);
    };
    std::vector<station_day> days;
    int k = 0;
    for (const ebbon_date& date : dates) {
        for (const auto& pos : positions) {
            station_day d{};
            d.date = date;
            d.station = {pos[0], pos[1], pos[2], pos[3], uniform(-200.0, 200.0), 0.0f, 0.0f};
            for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
                d.amplitudes[i] = (k + i) % 7 == 0 ? 0.0f : uniform(0.0, 120.0);
                d.phase_lags[i] = uniform(-720.0, 720.0);
            }
            days.push_back(d);
            ++k;
        }
    }
    // Whole-degree phase lags at a whole-degree longitude: the angles of
    // S1, S2 and S4 fall on multiples of 90 degrees at whole minutes, where
    // the vector forms take their remainder branch.
    station_day whole{};
    whole.date = {1987, 6, 12};
    whole.station = {-47.0f, -7.0f, -113.0f, 0.0f, 50.0f, 0.0f, 0.0f};
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        whole.amplitudes[i] = 1.0f / static_cast<float>(1 + (i + 1) % 20);
        whole.phase_lags[i] = static_cast<float>((i * 137 + 29) % 360);
    }
    days.push_back(whole);
    // Negative zeros in the inputs.
    days.push_back(days[2]);
    days.back().station.mean_level = -0.0f;
    for (int i = 0; i < EBBON_CONSTITUENTS; i += 3) {
        days.back().phase_lags[i] = -0.0f;
        days.back().amplitudes[i + 1] = -0.0f;
    }
    // NaN phase lag of a constituent without amplitude, and a NaN amplitude.
    days.push_back(days[0]);
    days.back().phase_lags[17] = std::nanf("");
    days.back().amplitudes[17] = 0.0f;
    days.push_back(days[1]);
    days.back().amplitudes[40] = std::nanf("");
    return days;
}

struct outcome {
    float heights[EBBON_MINUTES];
    float sunrise, sunset;
};

outcome run(station_day d) {
    outcome o{};
    ebbon(&d.date, &d.station, d.amplitudes, d.phase_lags, o.heights);
    o.sunrise = d.station.sunrise;
    o.sunset = d.station.sunset;
    return o;
}

TEST(synthesis_forms, every_form_gives_the_scalar_heights) {
    const std::vector<station_day> days = station_days();
    const eb::form_id chosen = eb::active_form();
    ASSERT_TRUE(eb::force_form(eb::form_scalar));
    std::vector<outcome> want;
    for (const station_day& d : days) {
        want.push_back(run(d));
    }
    for (int p = 1; p < eb::form_count; ++p) {
        const auto form = static_cast<eb::form_id>(p);
        if (!eb::force_form(form)) {
            std::printf("form %s: not available here, not tested\n", eb::form_name(form));
            continue;
        }
        int bad = 0;
        for (size_t k = 0; k < days.size(); ++k) {
            const outcome got = run(days[k]);
            for (int m = 0; m < EBBON_MINUTES; ++m) {
                if (std::bit_cast<uint32_t>(got.heights[m]) != std::bit_cast<uint32_t>(want[k].heights[m]) &&
                    ++bad <= 10) {
                    ADD_FAILURE() << eb::form_name(form) << " day " << k << " minute " << m;
                    std::printf("  got %.9g, want %.9g\n", got.heights[m], want[k].heights[m]);
                }
            }
            EXPECT_EQ(std::bit_cast<uint32_t>(got.sunrise), std::bit_cast<uint32_t>(want[k].sunrise));
            EXPECT_EQ(std::bit_cast<uint32_t>(got.sunset), std::bit_cast<uint32_t>(want[k].sunset));
        }
        EXPECT_EQ(bad, 0) << eb::form_name(form);
        std::printf("form %s: %zu station-days, heights identical to scalar\n", eb::form_name(form), days.size());
    }
    eb::force_form(chosen);
    // The NaN rows: a NaN phase lag (amplitude 0) or amplitude spoils every height.
    for (size_t k = days.size() - 2; k < days.size(); ++k) {
        for (int m = 0; m < EBBON_MINUTES; ++m) {
            ASSERT_TRUE(std::isnan(want[k].heights[m])) << "day " << k << " minute " << m;
        }
    }
}

}  // namespace
