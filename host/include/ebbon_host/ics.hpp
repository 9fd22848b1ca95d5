// iCalendar (RFC 5545) files of predicted events: one VEVENT per event,
// each at its UTC instant, with a UID made from the station, the kind of
// event and its UTC minute, so that importing a newer file of the same
// days updates the events instead of adding them twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ebbon_host/forecast.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// One event of the calendar.  Other kinds of event (the moon's, level
// crossings) are added by making more of these.
struct IcsEvent {
    std::int64_t at;                // UTC seconds since 1970; written to the minute (DTSTART ...Z)
    std::string kind;               // part of the UID: "high", "low", "sunrise", "sunset", ...
    std::string summary;            // the line a calendar shows: "High 9.4 ft"
    std::string description;        // more words; may be empty
    std::string category = "Tide";  // CATEGORIES: "Tide", "Sun", ...
};

// What the calendar as a whole says.
struct IcsCalendar {
    std::string name;                                   // X-WR-CALNAME: "Tides: Seattle, Puget Sound, Washington"
    std::string station_key;                            // the station part of every UID
    std::string location;                               // LOCATION of every event: the station's name
    std::optional<std::pair<double, double>> position;  // GEO: latitude, longitude in degrees
    std::int64_t stamp;                                 // DTSTAMP, UTC seconds since 1970: when the file was made
};

// The whole file, lines ended by CRLF and folded at 75 octets (never
// inside a UTF-8 character); text values with \ ; , and line ends escaped.
std::string ics_text(const IcsCalendar& calendar, const std::vector<IcsEvent>& events);

// A text value of iCalendar: backslash, semicolon, comma and line ends
// escaped.
std::string ics_escaped(std::string_view text);

// A content line of up to any length as lines of at most 75 octets, each
// ended by CRLF, the continuations starting with a space.
std::string ics_folded(std::string_view line);

// The station's part of the UIDs: its id (a station file's name when it
// has none), with every byte but letters, digits, '-' and '.' as %XX.
std::string ics_station_key(const Station& station);

// A day's high and low waters (and its sunrises and sunsets, with `sun`;
// its moonrises, moonsets and the moon's phases, with `moon`), as events: "High 9.4 ft", with the time in local time
// and the height to table precision in the description.  `extra` are more of the day's events (a level's crossings,
// named "rising" and "falling", their height the level), taken in time order with the others.
std::vector<IcsEvent> ics_day_events(const Station& station, const Day& day, bool sun, bool moon,
                                     const std::vector<Event>& extra = {});

}  // namespace ebbon_host
