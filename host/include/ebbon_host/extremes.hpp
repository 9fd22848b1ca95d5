// High and low waters: the turning points of the curve behind a series of
// minute heights.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace ebbon_host {

enum class TideKind { low, high };

struct Extreme {
    std::size_t index;  // position in the series given to find_extremes
    TideKind kind;
    float height;
};

// The curve's rate of change at a position of the series (minutes from its
// first element, fractions between them), height units per hour, in
// double precision.  Only its sign is used.
using RateOfChange = std::function<double(double position)>;

// Every turning point of the curve whose nearest minute lies in
// [first, last): a high where `rate` turns from positive to negative, a
// low where it turns from negative to positive (a rate of exactly 0 takes
// no side).  It is placed at the minute nearest the sign change (the sign
// at the half minute between the two decides; the earlier minute on a
// tie), with that minute's height from `heights`.  The heights are the
// curve as given (rounded, and stepping where pieces of it are joined), so
// their plateaus and steps make no extremes of their own; they only say
// where the rate need not be looked at: wherever the heights rise (or
// fall) strictly at every minute from two minutes before to two minutes
// after.  The caller passes the neighbouring days around the range it
// reports, so that an extreme at its first or last minute is found.
std::vector<Extreme> find_extremes(std::span<const float> heights, std::size_t first, std::size_t last,
                                   const RateOfChange& rate);

}  // namespace ebbon_host
