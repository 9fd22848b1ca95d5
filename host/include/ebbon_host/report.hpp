// The printed forms of predicted days: text for people, CSV and JSON for
// programs.  Every time is the local clock of the day's zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/json_writer.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// The printed forms.  ics (iCalendar, ebbon_host/ics.hpp), html and pdf
// (ebbon_host/calendar.hpp), svg and png (ebbon_host/plot.hpp) are written
// by their own writers.
enum class Format { text, csv, json, ics, html, pdf, svg, png };

// Every form is appended to one buffer, which its caller writes out.
using Buffer = fmt::memory_buffer;

// The clock of text output: 24 hours (06:14, 18:40) or 12 (6:14 AM).
enum class Clock { h24, h12 };

std::string clock_hm(int minute);                     // "HH:MM" of minutes after midnight
std::optional<std::string> clock_hms(float minutes);  // "HH:MM:SS"; empty for no event
std::string kind_name(TideKind kind);                 // "high" or "low"
std::string kind_name(SunKind kind);                  // "sunrise" or "sunset"

// The local clock of a minute of the day, "HH:MM"; of an instant within
// it, "HH:MM:SS"; and the UTC offset at either.
std::string day_clock_hm(const Day& day, int minute);
std::string day_clock_hms(const Day& day, std::int64_t at);
int day_offset(const Day& day, int minute);

// How a day's minute heights were made: "harmonic" (the module's own),
// "offset" (the reference station's, moved and scaled) or "interpolated"
// (between an offset station's corrected high and low waters).
std::string heights_method(const Station& station);

// One day: a table for people (text), the heights (csv), or everything
// (json).  `step` is the spacing of the listed heights in minutes.  Text
// rounds heights as a table does (table.hpp's height_decimals).
void write_day(Buffer& out, Format format, const Station& station, const Day& day, int step, Clock clock = Clock::h24);

// The source and licence of the station's constants, for a text header
// and a CSV comment line; empty for a station file.
std::string source_text(const Station& station);

// JSON's station object: name, id, kind ("reference" or "offset"),
// position, mean level, units, datum, reference, source and licence.
void write_station_json(JsonWriter& j, const Station& station);

// `ebbon stations`: the catalogue of both sources, one line a station
// (key, kind, position, zone, units, country, source, licence, distance,
// name) as text, or a JSON array of objects (json); a licence that forbids commercial use is starred, and
// a last line says what the star means.
void write_stations(Buffer& out, Format format, const std::vector<CatalogueListing>& list);

// What an event is of: the tide, the sun or the moon.
enum class EventGroup { tide, sun, moon };

// A high or low water, a sun event or a moon event, for listings of events.
struct Event {
    std::int64_t seconds;  // after the start of the local day
    std::string time;      // HH:MM:SS on the local clock
    int offset_minutes;    // UTC offset at the event
    std::string at;        // ISO 8601 with the offset
    // "high", "low", "sunrise", "sunset", or the moon's: "moonrise",
    // "moonset", "new", "first_quarter", "full", "last_quarter"
    std::string name;
    std::optional<float> height;  // of a high or low water
    EventGroup group = EventGroup::tide;
};
// The day's high and low waters, sun events and moon events, in time order
// (of one second: the sun's, the tide's, the moon's).
std::vector<Event> day_events(const Day& day);

// The moon's phase name of a day for people: "new moon", "waxing crescent",
// "first quarter", ..., "full moon", ...
std::string moon_phase_words(MoonPhase phase);

// Several days in turn, in csv or json: a header or an opening, one piece
// per day, a closing, each appended to the buffer given.  Every CSV row
// ends in the units of its height; with `station_column` (several
// stations in one file) each begins with the station's id.  `extra`
// events (the crossings of a mark) join a day's in time order.
class RangeWriter {
public:
    RangeWriter(Buffer& out, const Station& station, const std::string& zone, Format format, bool events_only, int step,
                bool station_column = false);
    // The CSV header only with `header` (a second station's rows follow the
    // first's under one header; its source comment line is written).
    void begin(bool header = true);
    void day(const Day& day, const std::vector<Event>& extra = {});
    void end();

private:
    Buffer& out_;
    const Station& station_;
    std::string zone_;
    Format format_;
    bool events_only_;
    int step_;
    bool station_column_;
    JsonWriter json_;
};

// Pieces of the forms of a day, for the writers of other kinds of day
// (current_report.hpp): the zone line's text, the position, the source
// and licence; a CSV comment line of the source; the station's JSON
// object; the sun's JSON members and text lines; the local clock of a
// minute in text; the rows "HH:MM,+HH:MM,value" of the day's minute values
// (Day::heights) every `step` minutes, each after `prefix`.
std::string day_zone_text(const Day& day);
std::string position_text(const Station& st);
std::string station_source_text(const Station& st);
void write_csv_source(Buffer& out, const Station& st);
void write_sun_members(JsonWriter& j, const Day& day);
void write_sun_lines(Buffer& out, const Day& day);
void write_clock_text(Buffer& out, const Day& day, int minute);
void write_minute_rows(Buffer& out, const Day& day, int step, std::string_view prefix);

}  // namespace ebbon_host
