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

// A point of a plotted curve marked and labelled: the label's first line,
// and its second, the value with the axis's decimals and `unit` (none when
// `unit` is empty).
struct PlotMark {
    double minute;  // from the start of the first day
    double value;   // on the value axis
    std::string label, unit;
    std::string colour;
    bool above;               // the label above the mark where it fits, else below
    int rank;                 // labels of lower rank are placed first
    bool hollow = false;      // a ring rather than a dot
    std::string short_label;  // the first line on plots beyond a week (then without the unit); empty: `label`
};

// How a series of days is drawn besides its curve, night and sun times:
// the name in the title, the subtitles from longest to shortest (the first
// that fits is written), the value axis's label, a line at zero (kept in
// the range), the marks, and the picture's description.
struct PlotStyle {
    std::string name;
    std::vector<std::string> subtitles;
    std::string axis;
    std::string short_axis;  // where `axis` is longer than the plot is high; empty: `axis` always
    bool zero_line = false;
    std::vector<PlotMark> marks;
    std::string description;
};
std::string plot_svg(const std::vector<Day>& days, const PlotStyle& style, PlotSize size = {});

// The zone of the days with the abbreviations its clocks show in them:
// "America/New_York (EST, EDT)".
std::string plot_zone_names(const std::vector<Day>& days);

}  // namespace ebbon_host
