// The tide curve as a self-contained SVG picture.
#pragma once

#include <string>
#include <vector>

#include "ebbon_host/forecast.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// One or more consecutive days: hours across with a grid line every three
// hours, heights up with round ticks, night shaded from sunset to sunrise,
// each high and low water marked with its time and height.
std::string plot_svg(const Station& station, const std::vector<Day>& days);

}  // namespace ebbon_host
