// A current station's days in the forms people read and import, as the
// tide tables give a tide station's: a text table of any span, iCalendar
// events and the rows of a month calendar.  Speeds are signed, flood
// positive and ebb negative, rounded as a table prints them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ebbon_host/calendar.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/ics.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/table.hpp"

namespace ebbon_host {

// The part of a current day in [from, to) (UTC seconds), as clip_day
// cuts a tide day: its minute speeds, sun and moon events and current
// events within.
CurrentDay clip_current_day(const CurrentDay& day, std::int64_t from, std::int64_t to);

// The events of several local days of a current station as a text table:
// a heading with the station's name and id, zone, unit and directions,
// then per day its date and one line per event (the local clock, with the
// zone's abbreviation where it changes; the signed speed; the kind in
// words and the direction where the station gives it), sun and moon
// events among them.
class CurrentEventTable {
public:
    CurrentEventTable(Buffer& out, const Station& station, const std::string& zone, SpeedUnit unit, Clock clock);
    void begin();
    // `whole`: the day is not cut by the span.
    void day(const CurrentDay& day, bool whole = true);

private:
    Buffer& out_;
    const Station& station_;
    std::string zone_;
    SpeedUnit unit_;
    EventTable lines_;
};

// A day's current events as iCalendar events, "Max flood 1.1 kt",
// "Slack, ebb begins" (with the day's sunrises and sunsets with `sun`, the
// moon's events with `moon`), each kind its own part of the UID.
std::vector<IcsEvent> ics_current_day_events(const Station& station, const CurrentDay& day, bool sun, bool moon);

// A day of a current station's calendar: its slacks and maximum floods and
// ebbs (marked S, F, E, with the signed speed), sun and moon as for tides.
CalendarRow current_calendar_row(const Station& station, const CurrentDay& day);
// The heading of a current station's calendar (its speeds, legend and
// constants' words), without months.
Calendar current_calendar_of(const Station& station, SpeedUnit unit, const std::vector<Day>& some_days);

}  // namespace ebbon_host
