/*
 * Finds the moments at which a height curve sampled each minute passes a level. The samples show
 * which minute holds a crossing, and a cubic through both ends, shaped by the rate of change,
 * places it within that minute. The forecast supplies both samples and rates, which must count
 * minutes from the same origin.
 */
#include "ebbon_host/marks.hpp"

#include <cmath>

namespace ebbon_host {

std::vector<Crossing> level_crossings(std::span<const float> heights, std::int64_t start, std::size_t first,
                                      std::size_t last, double level, const RateOfChange& rate) {
    std::vector<Crossing> out;
    for (std::size_t m = first; m < last && m + 1 < heights.size(); ++m) {
        const double h0 = heights[m], h1 = heights[m + 1];
        // A height equal to the level counts as above, so a curve that dips to it and rises again
        // gives no crossing.
        const bool above0 = h0 >= level, above1 = h1 >= level;
        if (above0 == above1) continue;
        // Cubic Hermite on [0, 1] minutes, slopes in height units a minute.
        double d0 = rate(double(m)) / 60, d1 = rate(double(m + 1)) / 60;
        // Without a rate at either end, equal slopes reduce the cubic to a straight line: from 1.0
        // to 1.5, level 1.25 falls at 30 s.
        if (!std::isfinite(d0) || !std::isfinite(d1)) d0 = d1 = h1 - h0;
        const auto at = [&](double t) {
            const double t2 = t * t, t3 = t2 * t;
            return (2 * t3 - 3 * t2 + 1) * h0 + (t3 - 2 * t2 + t) * d0 + (-2 * t3 + 3 * t2) * h1 + (t3 - t2) * d1;
        };
        // The side of the level at 0 is h0's, at 1 h1's; 40 halvings reach
        // far below a second.
        double lo = 0, hi = 1;
        for (int k = 0; k < 40; ++k) {
            const double mid = (lo + hi) / 2;
            if ((at(mid) >= level) == above0)
                lo = mid;
            else
                hi = mid;
        }
        const std::int64_t seconds = std::llround(hi * 60);
        out.push_back({(start + std::int64_t(m)) * 60 + seconds, above1});
    }
    return out;
}

std::vector<Crossing> mark_crossings(Forecast& forecast, double level, std::int64_t from, std::int64_t to) {
    // The extra sample closes the last minute, which ends at `to`.
    const std::vector<float> heights = forecast.curve(from, long(to - from) + 1);
    const RateOfChange rate = [&](double position) { return forecast.rate(double(from) + position); };
    return level_crossings(heights, from, 0, std::size_t(to - from), level, rate);
}

}  // namespace ebbon_host
