#include "ebbon_host/extremes.hpp"

namespace ebbon_host {

std::vector<Extreme> find_extremes(std::span<const float> heights, std::size_t first, std::size_t last) {
    std::vector<Extreme> found;
    const std::size_t n = heights.size();
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start + 1;  // one past the run of equal heights
        while (end < n && heights[end] == heights[start]) ++end;
        if (start > 0 && end < n) {
            const float value = heights[start], before = heights[start - 1], after = heights[end];
            const std::size_t middle = start + (end - start - 1) / 2;
            if (middle >= first && middle < last) {
                if (before < value && after < value)
                    found.push_back({middle, TideKind::high, value});
                else if (before > value && after > value)
                    found.push_back({middle, TideKind::low, value});
            }
        }
        if (start >= last) break;
        start = end;
    }
    return found;
}

}  // namespace ebbon_host
