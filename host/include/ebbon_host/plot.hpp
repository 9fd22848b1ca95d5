// The tide curve as a self-contained SVG picture.
#pragma once

#include <string>
#include <vector>

#include "ebbon_host/forecast.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// The picture's size in pixels (SVG user units).
struct PlotSize {
    int width = 1000, height = 540;
};
inline constexpr int plot_min_width = 400, plot_max_width = 4000;
inline constexpr int plot_min_height = 240, plot_max_height = 3000;

// One or more consecutive days: hours across with a grid line every three
// hours, heights up with round ticks, night shaded from sunset to sunrise,
// each high and low water marked with its time and height.  Beyond seven
// days each day's highest high and lowest low are labelled, and a band
// above the plot gives each day's sunrise and sunset.
std::string plot_svg(const Station& station, const std::vector<Day>& days, PlotSize size = {});

// An SVG picture drawn as PNG by librsvg, at the SVG's own size.
std::string svg_to_png(const std::string& svg);

}  // namespace ebbon_host
