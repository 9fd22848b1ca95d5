// The printed forms of a current station's days: text for people, CSV and
// JSON for programs, as report.hpp writes a tide station's.  Speeds are
// signed, flood positive and ebb negative; every time is the local clock
// of the day's zone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ebbon_host/currents.hpp"
#include "ebbon_host/json_writer.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// How a current day's minute speeds were made: "harmonics-file" (the
// file's method through the module) or "interpolated" (between an offset
// station's corrected events).
std::string speeds_method(const Station& station);

// One day: a table for people (text), the minute speeds (csv), or
// everything (json).  `step` is the spacing of the listed speeds in minutes.
void write_current_day(Buffer& out, Format format, const Station& station, const CurrentDay& day, int step);

// An event of a current day, for listings (range --events, a calendar, ICS).
struct CurrentEventRow {
    std::int64_t seconds;  // after the start of the local day
    std::string time;      // HH:MM:SS on the local clock
    int offset_minutes;    // UTC offset at the event
    std::string at;        // ISO 8601 with the offset
    CurrentKind kind;
    double speed;   // in the day's unit
    int direction;  // degrees true, or no_direction
};
std::vector<CurrentEventRow> current_event_rows(const Station& station, const CurrentDay& day);

// Several days in turn, in csv or json, as RangeWriter writes a tide
// station's.
class CurrentRangeWriter {
public:
    CurrentRangeWriter(Buffer& out, const Station& station, const std::string& zone, SpeedUnit unit, Format format,
                       bool events_only, int step);
    void begin();
    void day(const CurrentDay& day);
    void end();

private:
    Buffer& out_;
    const Station& station_;
    std::string zone_;
    SpeedUnit unit_;
    Format format_;
    bool events_only_;
    int step_;
    JsonWriter json_;
};

}  // namespace ebbon_host
