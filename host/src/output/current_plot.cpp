/*
 * Turns a run of current days into the series, marks and captions of one SVG plot, which plot_svg
 * then draws. The days are laid end to end on a single minute axis, and each event is placed on it
 * by its distance from the start of its own day plus the minutes of the days before. Slacks sit on
 * the zero line and the other events at their signed speed. The station must carry current data
 * and there must be at least one day, since the first one gives the unit.
 */
#include "ebbon_host/current_plot.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ebbon_host/plot.hpp"
#include "ebbon_host/report.hpp"

namespace ebbon_host {
namespace {

// no_direction marks a bearing that is not known, and is put into words instead of being printed
// as a number.
std::string direction_words(const char* name, int degrees) {
    return degrees == no_direction ? fmt::format("{} direction not given", name)
                                   : fmt::format("{} {}° true", name, degrees);
}

}  // namespace

std::string plot_current_svg(const Station& st, const std::vector<CurrentDay>& days, PlotSize size) {
    std::vector<Day> series;
    for (const CurrentDay& d : days) series.push_back(d.day);
    const CurrentInfo& c = *st.current;
    const char* unit = unit_name(days.front().unit);

    PlotStyle style;
    style.name = st.name;
    style.zero_line = true;
    // Maxima labelled first, then minima, then slack (a ring on the line).
    long first = 0;
    // first is the plot minute at which the present day begins. It grows by the day's real length,
    // so a day of 23 or 25 hours does not shift the marks after it.
    for (const CurrentDay& d : days) {
        for (const CurrentEvent& e : d.events) {
            // e.at is in seconds and span.start in minutes, hence the two factors of 60. An event
            // 90 minutes into the second day, after a day of 1440, lands at 1530.
            const double minute = double(first) + double(e.at - d.day.span.start * 60) / 60;
            const std::string clock = day_clock_hms(d.day, e.at).substr(0, 5);
            const bool flood = e.kind == CurrentKind::max_flood || e.kind == CurrentKind::min_flood;
            switch (e.kind) {
                case CurrentKind::flood_begins:
                case CurrentKind::ebb_begins:
                    // Placed at exactly 0 whatever speed the event carries, so that the ring lies
                    // on the zero line. It has no unit, as no speed is shown.
                    style.marks.push_back({minute, 0.0, fmt::format("slack {}", clock), "", "#7d3c98",
                                           e.kind == CurrentKind::ebb_begins, 2, true, ""});
                    break;
                default:
                    // The numbers 0 for maxima and 1 for minima, with 2 for slacks above, give the
                    // order of labelling.
                    style.marks.push_back({minute, e.speed, fmt::format("{} {}", kind_label(e.kind), clock), unit,
                                           flood ? "#c0392b" : "#1e8449", e.speed > 0,
                                           e.kind == CurrentKind::max_flood || e.kind == CurrentKind::max_ebb ? 0 : 1,
                                           false, ""});
            }
        }
        first += d.day.span.minutes;
    }
    const std::string directions = fmt::format("{} above the line, {} below",
                                               direction_words("flood", c.flood_direction),
                                               direction_words("ebb", c.ebb_direction));
    const std::string interpolated = st.is_offset() ? "; speeds interpolated between corrected events" : "";
    const std::string zones = plot_zone_names(series);
    // The same caption in four lengths, longest first: night shading is dropped, then the wording
    // is cut, then zone and interpolation go. The directions stay in all of them.
    style.subtitles = {
        fmt::format("Predicted current, local time {}; {}{}; night shaded", zones, directions, interpolated),
        fmt::format("Predicted current, local time {}; {}{}", zones, directions, interpolated),
        fmt::format("Current, {}; {}{}", days.front().day.zone, directions,
                    interpolated.empty() ? "" : "; interpolated"),
        fmt::format("Current; {}", directions),
    };
    style.axis = fmt::format("speed ({}), flood + / ebb \u2212", unit);
    if (!st.source.empty())
        style.description = fmt::format("Current constants: {}, licence {}{}", st.source, st.license,
                                        st.non_commercial ? " (not for commercial use)" : "");
    return plot_svg(series, style, size);
}

}  // namespace ebbon_host
