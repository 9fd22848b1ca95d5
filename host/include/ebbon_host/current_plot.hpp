// A current station's days as a self-contained SVG picture.
#pragma once

#include <string>
#include <vector>

#include "ebbon_host/currents.hpp"
#include "ebbon_host/plot.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// The speed curve of one or more consecutive days as plot_svg draws a
// tide's: flood above the zero line, ebb below it, slack marked on the
// line, each maximum and minimum marked with its time and speed, the flood
// and ebb directions in the subtitle.
std::string plot_current_svg(const Station& station, const std::vector<CurrentDay>& days, PlotSize size = {});

}  // namespace ebbon_host
