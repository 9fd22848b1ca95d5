// The printed forms of predicted days: text for people, CSV and JSON for
// programs.  Every time is the local clock of the day's zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/json_writer.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// The printed forms.
enum class Format { text, csv, json };

// Every form is appended to one buffer, which its caller writes out.
using Buffer = fmt::memory_buffer;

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
// (json).  `step` is the spacing of the listed heights in minutes.
void write_day(Buffer& out, Format format, const Station& station, const Day& day, int step);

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
// per day, a closing, each appended to the buffer given.
class RangeWriter {
public:
    RangeWriter(Buffer& out, const Station& station, const std::string& zone, Format format, bool events_only,
                int step);
    void begin();
    void day(const Day& day);
    void end();

private:
    Buffer& out_;
    const Station& station_;
    std::string zone_;
    Format format_;
    bool events_only_;
    int step_;
    JsonWriter json_;
};

}  // namespace ebbon_host
