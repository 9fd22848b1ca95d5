#include "ebbon_host/extremes.hpp"

#include <algorithm>

namespace ebbon_host {
namespace {

int sign_of(double x) { return (x > 0) - (x < 0); }

}  // namespace

std::vector<Extreme> find_extremes(std::span<const float> heights, std::size_t first, std::size_t last,
                                   const RateOfChange& rate) {
    std::vector<Extreme> found;
    const std::size_t n = heights.size();
    if (n < 2) return found;
    // The direction of the heights from minute i to i + 1 (0 for equal
    // heights and for NaN).
    auto step = [&](std::size_t i) { return int(heights[i + 1] > heights[i]) - int(heights[i + 1] < heights[i]); };
    // Whether the rate is looked at across minutes i and i + 1: unless the
    // heights move one way at every minute from i - 2 to i + 3.
    auto looked_at = [&](std::size_t i) {
        const int s = step(i);
        if (s == 0) return true;
        for (std::size_t j = i >= 2 ? i - 2 : 0; j <= std::min(i + 2, n - 2); ++j)
            if (step(j) != s) return true;
        return false;
    };

    int last_sign = 0;        // the sign of the latest rate that is not 0
    std::size_t last_at = 0;  // its minute
    std::size_t taken = 0;    // minutes [0, taken) are behind us
    // One minute's rate, the minutes before it taken.
    auto take = [&](std::size_t m, double r) {
        taken = m + 1;
        const int s = sign_of(r);
        if (s == 0) return;
        if (last_sign != 0 && s != last_sign) {
            std::size_t at;
            if (m == last_at + 1)
                at = sign_of(rate(double(last_at) + 0.5)) == last_sign ? m : last_at;
            else
                at = last_at + 1 + (m - last_at - 2) / 2;  // the middle of the minutes at rate 0
            if (at >= first && at < last)
                found.push_back({at, last_sign > 0 ? TideKind::high : TideKind::low, heights[at]});
        }
        last_sign = s;
        last_at = m;
    };
    auto visit = [&](std::size_t m) {
        if (m < taken) return;
        const double r = rate(double(m));
        // Across minutes not looked at the heights moved one way; should the
        // rate's sign differ after them all the same, they are taken one by
        // one.
        if (m > taken && last_sign != 0 && sign_of(r) != last_sign)
            for (std::size_t k = taken; k < m; ++k) take(k, rate(double(k)));
        take(m, r);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Every extreme still to come lies at last_at or later.
        if (i > last && last_sign != 0 && last_at >= last) break;
        if (looked_at(i)) {
            visit(i);
            visit(i + 1);
        }
    }
    return found;
}

}  // namespace ebbon_host
