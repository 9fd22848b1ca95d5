/*
 * Writes predicted currents as text, CSV or JSON, either for one day in a single call or for a
 * range through a writer. Both ways draw events from current_event_rows, which adds local clock,
 * UTC offset and direction to the bare events, and both use the same JSON helpers, so a day has
 * the same members in either. The range writer needs begin, then day for each day in order, then
 * end, because in JSON begin leaves an object and an array open for end to close. A speed is
 * positive on the flood and negative on the ebb, and no_direction stands for an unknown bearing
 * throughout.
 */
#include "ebbon_host/current_report.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <stdexcept>

#include <fmt/format.h>

#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

auto to(Buffer& out) { return std::back_inserter(out); }

void put(Buffer& out, std::string_view s) { out.append(s.data(), s.data() + s.size()); }

std::string direction_text(int degrees) {
    return degrees == no_direction ? std::string("not given") : fmt::format("{}° true", degrees);
}

// The sign is written apart from the digits, since -45 / 60 is 0 and would lose it: -45 gives
// "-0:45", 75 gives "+1:15" and 0 gives "+0:00".
std::string time_offset_text(int minutes) {
    return fmt::format("{}{}:{:02}", minutes < 0 ? '-' : '+', std::abs(minutes) / 60, std::abs(minutes) % 60);
}

// The added speed appears only if it is not zero, with its sign: "+0:30 ×0.8 -0.2 knots".
std::string correction_text(const OffsetPair& c) {
    std::string s = fmt::format("{} ×{}", time_offset_text(c.minutes), c.factor);
    if (c.add != 0) s += fmt::format(" {:+} knots", c.add);
    return s;
}

// The unit in a CSV column's name: speed_knots, speed_m_per_s, speed_cm_per_s.
const char* csv_unit(SpeedUnit unit) {
    return unit == SpeedUnit::knots ? "knots" : unit == SpeedUnit::metres_per_second ? "m_per_s" : "cm_per_s";
}

// Keeps a slack offset that is not given ("none") apart from one of zero ("+0:00").
std::string slack_text(bool given, int minutes) { return given ? time_offset_text(minutes) : std::string("none"); }

// The members of the current itself: directions, mean current or the
// offsets of an offset station.
void current_json(JsonWriter& j, const Station& st) {
    const CurrentInfo& c = *st.current;
    j.begin_object();
    // Both keys are written even when a bearing is unknown; the value is then null, so a reader
    // can count on the key.
    for (const auto& [name, d] :
         {std::pair{"flood_direction", c.flood_direction}, {"ebb_direction", c.ebb_direction}}) {
        j.key(name);
        if (d == no_direction)
            j.null();
        else
            j.value(d);
    }
    if (st.is_offset()) {
        const auto pair = [&](const char* name, const OffsetPair& k) {
            j.key(name);
            j.begin_object();
            j.member("minutes", k.minutes);
            j.member("factor", k.factor);
            j.member("add", k.add);
            j.end_object();
        };
        // An offset station keeps its corrections in the fields for high and low: high is used for
        // the maximum flood, low for the maximum ebb.
        pair("max_flood", st.offsets.high);
        pair("max_ebb", st.offsets.low);
        // Null means that no offset is given, which is not the same as an offset of 0 minutes.
        for (const auto& [name, given, minutes] :
             {std::tuple{"flood_begins_minutes", c.has_flood_begins(), c.flood_begins},
              {"ebb_begins_minutes", c.has_ebb_begins(), c.ebb_begins}}) {
            j.key(name);
            if (given)
                j.value(minutes);
            else
                j.null();
        }
    } else {
        // The mean comes from a different place in each case: c.mean if the harmonics sum to
        // squared speed, otherwise the station's mean_level.
        j.member("mean_current", c.squared ? static_cast<float>(c.mean) : st.mean_level);
        j.member("harmonic_units", c.squared ? "knots^2" : "knots");
    }
    j.end_object();
}

// date is null for events listed inside a day that already has its date, and is set where a range
// puts events of many days in one list. An unknown direction leaves its member out here, rather
// than giving null.
void event_json(JsonWriter& j, const CurrentEventRow& e, const std::string* date) {
    j.begin_object();
    if (date) j.member("date", *date);
    j.member("kind", kind_name(e.kind));
    j.member("time", e.time);
    j.member("at", e.at);
    j.member("speed", static_cast<float>(e.speed));
    if (e.direction != no_direction) j.member("direction", e.direction);
    j.end_object();
}

void events_json(JsonWriter& j, const Station& st, const CurrentDay& day) {
    j.key("events");
    j.begin_array();
    for (const CurrentEventRow& e : current_event_rows(st, day)) event_json(j, e, nullptr);
    j.end_array();
}

// Adds members to an object that the caller has opened and will close, so one day and each day of
// a range share it.
void day_members(JsonWriter& j, const Station& st, const CurrentDay& cd, int step) {
    const Day& day = cd.day;
    j.member("start", iso_local(day.span.start * 60, day.span.spans.front().offset_minutes));
    j.member("minutes", day.span.minutes);
    write_sun_members(j, day);
    events_json(j, st, cd);
    j.key("speeds");
    // Covers the day's own length in minutes, so heights must hold at least that many values. They
    // are speeds here, in the field that a tide day uses for heights.
    j.float_array(std::span(day.heights.data(), std::size_t(day.span.minutes)), std::size_t(step));
}

void day_text(Buffer& out, const Station& st, const CurrentDay& cd, int step) {
    const Day& day = cd.day;
    const CurrentInfo& c = *st.current;
    const char* unit = unit_name(cd.unit);
    fmt::format_to(to(out), "{}\n", printable(st.name));
    fmt::format_to(to(out), "position    {}\n", position_text(st));
    fmt::format_to(to(out), "date        {}  zone {}\n", format_date(day.date), day_zone_text(day));
    fmt::format_to(to(out), "current     flood {}, ebb {}\n", direction_text(c.flood_direction),
                   direction_text(c.ebb_direction));
    // An offset station has no mean of its own to show, so it names its reference and corrections;
    // this branch needs st.reference to be set.
    if (st.is_offset()) {
        fmt::format_to(to(out), "reference   {} {}\n", printable(st.reference_key), printable(st.reference->name));
        fmt::format_to(to(out), "offsets     max flood {}, max ebb {}; slack before flood {}, before ebb {}\n",
                       correction_text(st.offsets.high), correction_text(st.offsets.low),
                       slack_text(c.has_flood_begins(), c.flood_begins), slack_text(c.has_ebb_begins(), c.ebb_begins));
    } else if (c.squared) {
        fmt::format_to(to(out), "mean        {} knots (harmonic sum in knots², its signed root plus the mean)\n",
                       static_cast<float>(c.mean));
    } else {
        fmt::format_to(to(out), "mean        {} knots\n", st.mean_level);
    }
    if (!st.source.empty()) fmt::format_to(to(out), "source      {}\n", station_source_text(st));
    if (day.interpolated) put(out, "speeds      interpolated between the corrected events of the reference station\n");
    write_sun_lines(out, day);

    put(out, "\nflood, ebb and slack (flood +, ebb -)\n");
    const std::vector<CurrentEventRow> rows = current_event_rows(st, cd);
    if (rows.empty()) put(out, "  none\n");
    for (const CurrentEventRow& e : rows) {
        fmt::format_to(to(out), "  {}", e.time);
        // On a day when the clocks change an hour can occur twice, and the zone's abbreviation
        // tells the two apart.
        if (day.clock_changes()) fmt::format_to(to(out), " {}", day.span.span_at(int(e.seconds / 60)).abbreviation);
        // A slack's speed is 0 by definition; no "-0.00".
        const double speed = e.speed == 0 ? 0.0 : e.speed;
        fmt::format_to(to(out), "  {:7.2f} {}  {}", speed, unit, kind_label(e.kind));
        if (e.direction != no_direction) fmt::format_to(to(out), ", {}° true", e.direction);
        out.push_back('\n');
    }

    // Bars from the middle: flood to the right, ebb to the left, scaled to
    // the day's strongest minute.
    float strongest = 0;
    // Looks at every minute, not just those printed at this step, so a bar cannot be longer than
    // half.
    for (const float v : day.heights) strongest = std::max(strongest, std::fabs(v));
    constexpr int half = 20;
    fmt::format_to(to(out), "\nspeeds every {} minutes\n", step);
    for (int m = 0; m < day.span.minutes; m += step) {
        const float v = day.heights[std::size_t(m)];
        // With a strongest speed of 2.0, a speed of 1.5 gives 15 of the 20 marks. The test avoids
        // a division by zero on a day without any current.
        const int bar = strongest > 0 ? static_cast<int>(std::lround(std::fabs(v) / strongest * half)) : 0;
        put(out, "  ");
        write_clock_text(out, day, m);
        // The left part is padded to the full half width even when empty, which keeps the middle
        // bar in one column. An ebb fills it from the middle outwards; a speed of 0 draws nothing
        // on either side.
        fmt::format_to(to(out), "  {:7.2f} {}  {:>{}}|{}\n", v, unit, v < 0 ? std::string(bar, '#') : "", half,
                       v > 0 ? std::string(bar, '#') : "");
    }
}

void day_json(Buffer& out, const Station& st, const CurrentDay& cd, int step) {
    JsonWriter j(out);
    j.begin_object();
    j.key("station");
    write_station_json(j, st);
    j.key("current");
    current_json(j, st);
    j.member("date", format_date(cd.day.date));
    j.member("zone", cd.day.zone);
    j.member("units", unit_name(cd.unit));
    j.member("speeds_method", speeds_method(st));
    day_members(j, st, cd, step);
    j.end_object();
    out.push_back('\n');
}

}  // namespace

std::string speeds_method(const Station& station) { return station.is_offset() ? "interpolated" : "harmonics-file"; }

std::vector<CurrentEventRow> current_event_rows(const Station& st, const CurrentDay& cd) {
    const Day& day = cd.day;
    std::vector<CurrentEventRow> rows;
    for (const CurrentEvent& e : cd.events) {
        // Seconds from the start of the day, not a clock reading: after a clock change the two
        // differ, so clock and UTC offset are each looked up for the event's own moment.
        const std::int64_t seconds = e.at - day.span.start * 60;
        const int offset = day_offset(day, int(seconds / 60));
        rows.push_back({seconds, day_clock_hms(day, e.at), offset, iso_local(e.at, offset), e.kind, e.speed,
                        event_direction(*st.current, e.kind)});
    }
    return rows;
}

void write_current_day(Buffer& out, Format format, const Station& station, const CurrentDay& day, int step) {
    switch (format) {
        case Format::text: return day_text(out, station, day, step);
        case Format::csv:
            write_csv_source(out, station);
            fmt::format_to(to(out), "time,utc_offset,speed_{}\n", csv_unit(day.unit));
            // The rows get an empty prefix, as one day needs no date column; the range writer
            // passes the date here.
            return write_minute_rows(out, day.day, step, "");
        case Format::json: return day_json(out, station, day, step);
        default: throw std::invalid_argument("a current day is written as text, csv or json");
    }
}

CurrentRangeWriter::CurrentRangeWriter(Buffer& out, const Station& station, const std::string& zone, SpeedUnit unit,
                                       Format format, bool events_only, int step)
    : out_(out),
      station_(station),
      zone_(zone),
      unit_(unit),
      format_(format),
      events_only_(events_only),
      step_(step),
      json_(out) {
    // Refused at construction, before anything is written. The other methods only ask whether the
    // format is csv and treat the rest as JSON.
    if (format == Format::text) throw std::invalid_argument("a range is written as csv or json");
}

void CurrentRangeWriter::begin() {
    if (format_ == Format::csv) {
        write_csv_source(out_, station_);
        const char* unit = csv_unit(unit_);
        // The column names must match what day() writes for the same setting of events_only_.
        if (events_only_)
            fmt::format_to(to(out_), "date,time,utc_offset,event,speed_{},direction\n", unit);
        else
            fmt::format_to(to(out_), "date,time,utc_offset,speed_{}\n", unit);
        return;
    }
    json_.begin_object();
    json_.key("station");
    write_station_json(json_, station_);
    json_.key("current");
    current_json(json_, station_);
    json_.member("zone", zone_);
    json_.member("units", unit_name(unit_));
    json_.member("speeds_method", speeds_method(station_));
    // The array opened here stays open across the calls of day(), and its key tells which kind of
    // element they add.
    json_.key(events_only_ ? "events" : "days");
    json_.begin_array();
}

void CurrentRangeWriter::day(const CurrentDay& day) {
    const std::string date = format_date(day.day.date);
    if (format_ == Format::csv) {
        if (events_only_) {
            for (const CurrentEventRow& e : current_event_rows(station_, day)) {
                // A zero speed may carry a minus sign, which would print as "-0.0000"; it compares
                // equal to 0, so plain 0.0 takes its place. The trailing comma is written even
                // without a direction, so the row keeps its number of columns.
                fmt::format_to(to(out_), "{},{},{},{},{:.4f},", date, e.time, offset_text(e.offset_minutes),
                               kind_name(e.kind), e.speed == 0 ? 0.0 : e.speed);
                if (e.direction != no_direction) fmt::format_to(to(out_), "{}", e.direction);
                out_.push_back('\n');
            }
        } else {
            write_minute_rows(out_, day.day, step_, date + ",");
        }
        return;
    }
    if (events_only_) {
        // Events of all days go into one flat array, so each carries its date; otherwise each day
        // is an object of its own.
        for (const CurrentEventRow& e : current_event_rows(station_, day)) event_json(json_, e, &date);
    } else {
        json_.begin_object();
        json_.member("date", date);
        day_members(json_, station_, day, step_);
        json_.end_object();
    }
}

void CurrentRangeWriter::end() {
    // CSV has nothing left open, and its rows already end in newlines.
    if (format_ == Format::csv) return;
    json_.end_array();
    json_.end_object();
    out_.push_back('\n');
}

}  // namespace ebbon_host
