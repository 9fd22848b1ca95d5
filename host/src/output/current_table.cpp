/*
 * Puts current events into the forms shared with tides: a printed table, calendar (ICS) events and
 * the month calendar. Each form starts from current_event_rows and hands its result to the common
 * day, merge and calendar code, so sun and moon are treated as they are for tides. The table needs
 * begin before its days, since that writes the heading. clip_current_day cuts a day to a span of
 * time and gives back another CurrentDay.
 */
#include "ebbon_host/current_table.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "ebbon_host/current_report.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

auto to(Buffer& out) { return std::back_inserter(out); }

// A speed as a table prints it: two decimals, no sign on zero.
std::string speed_text(double speed, SpeedUnit unit) { return table_height(speed, unit_name(unit)); }

// Changes only a first letter from a to z; an empty string or any other first character comes back
// as it was.
std::string capitalised(std::string words) {
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') words[0] = char(words[0] - 'a' + 'A');
    return words;
}

std::string direction_words(int degrees) {
    return degrees == no_direction ? std::string() : fmt::format(", {}° true", degrees);
}

// Slack has no kind of its own: it is the moment at which flood or ebb begins.
bool is_slack(CurrentKind k) { return k == CurrentKind::flood_begins || k == CurrentKind::ebb_begins; }

}  // namespace

CurrentDay clip_current_day(const CurrentDay& cd, std::int64_t from, std::int64_t to) {
    CurrentDay c;
    c.unit = cd.unit;
    c.day = clip_day(cd.day, from, to);
    const std::int64_t begin = c.day.span.start * 60, end = begin + std::int64_t(c.day.span.minutes) * 60;
    // Events must lie both in the clipped day and in the range asked for. The end is excluded, so
    // an event exactly at a boundary falls into the later of two adjoining ranges and is not
    // listed twice.
    const std::int64_t lo = std::max(begin, from), hi = std::min(end, to);
    for (const CurrentEvent& e : cd.events)
        if (e.at >= lo && e.at < hi) c.events.push_back(e);
    return c;
}

CurrentEventTable::CurrentEventTable(Buffer& out, const Station& station, const std::string& zone, SpeedUnit unit,
                                     Clock clock)
    : out_(out), station_(station), zone_(zone), unit_(unit), lines_(out, station, zone, clock) {}

void CurrentEventTable::begin() {
    const CurrentInfo& c = *station_.current;
    const auto direction = [](int d) {
        return d == no_direction ? std::string("not given") : fmt::format("{}° true", d);
    };
    fmt::format_to(to(out_), "{}\n", station_heading(station_));
    fmt::format_to(to(out_), "zone {}, current in {}, flood + ({}), ebb - ({})\n", printable(zone_), unit_name(unit_),
                   direction(c.flood_direction), direction(c.ebb_direction));
    if (!station_.source.empty()) fmt::format_to(to(out_), "source {}\n", source_text(station_));
    if (station_.is_offset())
        fmt::format_to(to(out_), "offset station of {} {}; speeds interpolated between corrected events\n",
                       printable(station_.reference_key), printable(station_.reference->name));
}

void CurrentEventTable::day(const CurrentDay& cd, bool whole) {
    // The current's events as events of the day whose words are the whole
    // line after the clock, among the sun's and moon's.
    std::vector<Event> events;
    for (const CurrentEventRow& e : current_event_rows(station_, cd)) {
        // The speed and words are built into the event's label, and the separate value is left
        // empty, so that it is not given a second time.
        events.push_back({e.seconds, e.time, e.offset_minutes, e.at,
                          fmt::format("{:>7} {}  {}{}", speed_text(e.speed, unit_), unit_name(unit_),
                                      kind_label(e.kind), direction_words(e.direction)),
                          std::nullopt, EventGroup::tide});
    }
    // Whether the day is whole is passed on to the line writer; this method makes no use of it.
    lines_.day(cd.day, merge_events(day_events(cd.day), events), whole);
}

std::vector<IcsEvent> ics_current_day_events(const Station& st, const CurrentDay& cd, bool sun, bool moon) {
    const Day& day = cd.day;
    // The summary to a tenth of a knot, a hundredth of a metre per second,
    // a whole centimetre per second.
    const int decimals = cd.unit == SpeedUnit::knots ? 1 : cd.unit == SpeedUnit::metres_per_second ? 2 : 0;
    const char* short_unit = cd.unit == SpeedUnit::knots ? "kt" : unit_name(cd.unit);
    std::vector<IcsEvent> events;
    for (const CurrentEventRow& e : current_event_rows(st, cd)) {
        IcsEvent ev;
        // Rows count seconds from the start of the day, while an IcsEvent needs absolute time, so
        // the start is added back.
        ev.at = day.span.start * 60 + e.seconds;
        ev.kind = kind_name(e.kind);
        ev.category = "Current";
        const std::string label = capitalised(kind_label(e.kind));
        // Cuts the clock to hours and minutes, and adds the abbreviation in force at that minute,
        // not the one at the start of the day.
        const std::string local = fmt::format("{} {}", e.time.substr(0, 5),
                                              day.span.span_at(int(e.seconds / 60)).abbreviation);
        if (is_slack(e.kind)) {
            ev.summary = label;
            ev.description = fmt::format("{} at {} local time ({}), {}", label, local, day.zone, st.name);
        } else {
            // The sign is dropped because the label already says flood or ebb: -1.26 knots becomes
            // "1.3 kt". The description below keeps sign and full unit.
            ev.summary = fmt::format("{} {:.{}f} {}", label, std::abs(e.speed), decimals, short_unit);
            ev.description = fmt::format(
                "{} {} {}{} at {} local time ({}), {}", label, speed_text(e.speed, cd.unit), unit_name(cd.unit),
                e.direction == no_direction ? "" : fmt::format(" ({}° true)", e.direction), local, day.zone, st.name);
        }
        events.push_back(std::move(ev));
    }
    if (sun || moon) {
        std::vector<IcsEvent> others = ics_day_events(st, day, sun, moon);
        std::vector<IcsEvent> all;
        // std::merge needs both lists in order of time already. At equal times the current's event
        // comes first, as the first range wins a tie.
        std::merge(events.begin(), events.end(), others.begin(), others.end(), std::back_inserter(all),
                   [](const IcsEvent& a, const IcsEvent& b) { return a.at < b.at; });
        return all;
    }
    return events;
}

CalendarRow current_calendar_row(const Station& st, const CurrentDay& cd) {
    CalendarRow row = calendar_row(st, cd.day);
    for (const CurrentEventRow& e : current_event_rows(st, cd)) {
        // Minima are left out of the calendar; its legend names only slack and the two maxima.
        if (e.kind == CurrentKind::min_flood || e.kind == CurrentKind::min_ebb) continue;
        const int minute = int(e.seconds / 60);
        CalendarTime t;
        // Seconds are cut off, not rounded: an event at 3599 seconds falls in minute 59.
        t.clock = day_clock_hm(cd.day, minute);
        if (cd.day.clock_changes()) t.clock += " " + cd.day.span.span_at(minute).abbreviation;
        // With the minima skipped above, the last case is left for the maximum ebb. A slack gets
        // no speed, only its time and mark.
        t.mark = is_slack(e.kind) ? 'S' : e.kind == CurrentKind::max_flood ? 'F' : 'E';
        if (!is_slack(e.kind)) t.height = speed_text(e.speed, cd.unit);
        row.tides.push_back(std::move(t));
    }
    return row;
}

Calendar current_calendar_of(const Station& st, SpeedUnit unit, const std::vector<Day>& days) {
    // Starts from the tide calendar of the same days and replaces just the wording that differs,
    // so title, zone and source stay as calendar_of set them.
    Calendar c = calendar_of(st, days);
    c.heights = fmt::format("speeds in {}, flood +, ebb -", unit_name(unit));
    c.what = "Currents";
    c.events_heading = "Slack, maximum flood and ebb";
    c.legend = "F maximum flood, E maximum ebb, S slack";
    c.constants = "Current constants";
    return c;
}

}  // namespace ebbon_host
