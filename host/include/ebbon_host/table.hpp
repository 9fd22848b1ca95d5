// Tide tables for people: the events of any span of local days, one line
// each under a heading per day, and statistics over a span; heights
// rounded as a printed table gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ebbon_host/forecast.hpp"
#include "ebbon_host/marks.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/stats.hpp"
#include "ebbon_host/zone.hpp"

namespace ebbon_host {

// Decimals of a height in a table: 2 in feet, 3 in metres, 1 in
// centimetres (2 in any other unit).
int height_decimals(std::string_view units);
// A height so rounded, "9.72"; fmt rounds the float's exact value, and a
// height that rounds to zero has no sign.
std::string table_height(double height, std::string_view units);
// A local clock time given in seconds after midnight, to the nearest
// minute (23:59:30 and later stay 23:59): "06:14", or "6:14 AM".
std::string table_clock(int clock_seconds, Clock clock);

// The part of a day in [from, to) (UTC seconds; whole minutes of the day
// from the first that starts at or after `from` to the last before `to`):
// its span starts there, its heights, sun and moon events and high and
// low waters are those within.  A day wholly within is returned as it is.  A part
// without sunrise or sunset has sun_all_day up or down, as the sun stays
// through it.
Day clip_day(const Day& day, std::int64_t from, std::int64_t to);

// Crossings of a mark as events of the day that holds them: "rising" or
// "falling", at the mark's level.
std::vector<Event> crossing_events(const Day& day, const std::vector<Crossing>& crossings, float level);
// Two lists of events in time order merged into one (on a tie, a's first).
std::vector<Event> merge_events(const std::vector<Event>& a, const std::vector<Event>& b);

// The events of several local days as a text table: a heading with the
// station's name and id, its zone, units and datum (and the mark, if
// any), then for each day a line with its date and weekday and one line
// per event: the local clock (with the zone's abbreviation on the first
// event and wherever it changes), the event, the height.  Whole days whose
// sun neither rises nor sets say whether it stays up or down.
class EventTable {
public:
    EventTable(Buffer& out, const Station& station, const std::string& zone, Clock clock,
               std::optional<float> mark = std::nullopt);
    void begin();
    // `whole`: the day is not cut by the span (a part says nothing of the
    // sun staying up or down all day).
    void day(const Day& day, const std::vector<Event>& events, bool whole = true);

private:
    Buffer& out_;
    const Station& station_;
    std::string zone_;
    Clock clock_;
    std::optional<float> mark_;
    std::string abbreviation_;  // of the last line written
};

// A station's heading line: its name and, where it has one, its id.
std::string station_heading(const Station& station);

// `ebbon stats`: text (one line a figure, heights rounded, times local) or
// json (the figures at full precision, times ISO 8601 with their offset).
void write_stats(Buffer& out, Format format, const Station& station, const Zone& zone, const TideStats& stats,
                 Clock clock);

}  // namespace ebbon_host
