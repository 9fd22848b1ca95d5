// High and low waters: the local extremes of a series of minute heights.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace ebbon_host {

enum class TideKind { low, high };

struct Extreme {
    std::size_t index;  // position in the series given to find_extremes
    TideKind kind;
    float height;
};

// Every local maximum and minimum of `heights` whose position lies in
// [first, last).  A run of equal heights is one extreme, placed at the run's
// middle element (the earlier of the two middles of an even run), and it
// counts only when both its neighbours lie below it (a high) or both above
// it (a low); a run that touches either end of the series is not decided.
// The caller passes the neighbouring days around the range it reports, so
// that an extreme at its first or last minute is found.
std::vector<Extreme> find_extremes(std::span<const float> heights, std::size_t first, std::size_t last);

}  // namespace ebbon_host
