// The tide curve as a self-contained SVG picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forecast.hpp"
#include "station.hpp"

namespace ebbon_cli {

// One or more consecutive days: hours across with a grid line every three
// hours, heights up with round ticks, night shaded from sunset to sunrise,
// each high and low water marked with its time and height.
std::string plot_svg(const Station& station, const std::vector<Day>& days);

// Writes `content` to `path` through a temporary file beside it and a
// rename, so that `path` is either replaced whole or left as it was.
// Throws std::runtime_error naming the path on failure.
void write_file_replacing(const std::string& path, std::string_view content);

}  // namespace ebbon_cli
