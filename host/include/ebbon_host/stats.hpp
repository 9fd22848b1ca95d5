// Statistics of the tide over a span of time: its extremes, mean level,
// mean range, mean higher high and lower low water, counts of events.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ebbon_host/forecast.hpp"

namespace ebbon_host {

// A mean lunar day, 24 h 50 min 28 s: the tidal day of MHHW and MLLW.
inline constexpr std::int64_t tidal_day_seconds = 89428;

struct WaterAt {
    std::int64_t at;  // UTC seconds since 1970
    float height;
};

struct TideStats {
    std::int64_t from = 0, to = 0;   // the span, UTC seconds [from, to)
    std::optional<WaterAt> highest;  // the highest high water, the earliest of equals
    std::optional<WaterAt> lowest;   // the lowest low water
    long minutes = 0;                // minute heights averaged
    double mean_level = 0;           // their mean
    std::optional<double> mean_high_water, mean_low_water;
    std::optional<double> mean_range;  // mean high water - mean low water
    // Means over the whole tidal days from `from` of each one's higher
    // high (lower low) water; tidal days without one do not count.
    std::optional<double> mean_higher_high_water, mean_lower_low_water;
    int tidal_days = 0;  // whole tidal days in the span
    int highs = 0, lows = 0, sunrises = 0, sunsets = 0;
};

// Gathers the days of a span in time order (each a day of Forecast::day,
// limited to the span by clip_day), then computes the statistics.
class StatsAccumulator {
public:
    void add(const Day& day);
    TideStats result(std::int64_t from, std::int64_t to) const;

private:
    struct Water {
        std::int64_t at;
        TideKind kind;
        float height;
    };
    std::vector<Water> waters_;
    double sum_ = 0;
    long minutes_ = 0;
    int sunrises_ = 0, sunsets_ = 0;
};

}  // namespace ebbon_host
