// Marks: the instants the tide rises through and falls through a level.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ebbon_host/forecast.hpp"

namespace ebbon_host {

struct Crossing {
    std::int64_t at;  // UTC seconds since 1970, to the second
    bool rising;      // the tide rises through the level (else falls)
};

// The crossings of `level` by a series of minute heights, the first at UTC
// minute `start`: between two minutes m and m + 1 where one height lies
// below the level and the other at or above it.  Within the minute the
// curve is the cubic through the two heights with the rates `rate` gives
// at both (height units per hour at a UTC minute, fractions allowed; NaN
// for none, when the straight line between the heights is taken), and the
// crossing is where it meets the level, found by bisection and rounded to
// the nearest second.  Only pairs whose first minute is in [first, last)
// count; `heights` holds one more beyond for the last of them.
std::vector<Crossing> level_crossings(std::span<const float> heights, std::int64_t start, std::size_t first,
                                      std::size_t last, double level, const RateOfChange& rate);

// The crossings of the forecast's curve between UTC minutes [from, to), in
// time order, by level_crossings with the forecast's rate().  The level is
// in the station's units (those of the forecast's heights).
std::vector<Crossing> mark_crossings(Forecast& forecast, double level, std::int64_t from, std::int64_t to);

}  // namespace ebbon_host
