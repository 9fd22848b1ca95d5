/*
 * Turns a station and its computed day into text, CSV or JSON, lists stations, and writes ranges
 * of days one day at a time. Output is appended to a Buffer the caller supplies, with JSON going
 * through a JsonWriter over that same buffer. Instants of the sun and moon are in seconds while a
 * day's start is in minutes, so factors of 60 lead from an instant to a minute of the day, which
 * gives the clock, offset and abbreviation. One-day output starts at write_day, which picks a
 * form. RangeWriter shares its row and member helpers and is called as begin, then day for each
 * date, then end.
 */
#include "ebbon_host/report.hpp"

#include "ebbon_host/float_text.hpp"
#include "ebbon_host/table.hpp"
#include "ebbon_host/text.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>

namespace ebbon_host {
namespace {

// Lets fmt::format_to append to the buffer and grow it as needed.
auto to(Buffer& out) { return std::back_inserter(out); }

void put(Buffer& out, std::string_view s) { out.append(s.data(), s.data() + s.size()); }

// Times of day written from their integers, in place: two digits of 0 to
// 99, "HH:MM" of a clock minute, "HH:MM:SS".
char* put_2digits(char* p, int v) {
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
    // The position after the last digit is returned, so that calls chain. No terminator is
    // written.
    return p;
}

// The clock is in minutes after midnight: 372 gives 372 / 60 = 6 and 372 % 60 = 12, so "06:12". It
// fills exactly five characters.
char* put_hm(char* p, int clock) {
    p = put_2digits(p, clock / 60);
    *p++ = ':';
    return put_2digits(p, clock % 60);
}

char* put_hms(char* p, int clock, int second) {
    p = put_hm(p, clock);
    *p++ = ':';
    return put_2digits(p, second);
}

// The rows of a day's minute heights, every `step` minutes: `prefix` (the
// date and a comma, or nothing), the local clock, the UTC offset, the
// height in the shortest form that reads back to the same float and the
// units (a column of its own unless empty), written in place in the buffer.
void height_rows(Buffer& out, const Day& day, int step, std::string_view prefix, std::string_view units) {
    // "HH:MM,+HH:MM," and the room a float needs, and ",units".
    const std::size_t widest_row = 16 + 32 + 1 + units.size();
    // Rounded up, because minute 0 has a row and a last partial step still counts: 1440 minutes
    // every 7 give 1446 / 7 = 206 rows, the last at minute 1435. The step must be above zero.
    const std::size_t rows = std::size_t((day.span.minutes + step - 1) / step), start = out.size();
    // Room for the widest possible rows is made once, so the loop writes through a plain pointer
    // with no growth checks. A field wider than widest_row allows for would run past the end.
    out.resize(start + rows * (prefix.size() + widest_row));
    // Taken after the resize, which may move the storage.
    char* p = out.data() + start;
    // Within one span of the zone the clock moves with the minutes: it and
    // the offset are looked up where a span begins.
    const std::vector<ZoneSpan>& spans = day.span.spans;
    std::size_t next = 0;  // the span after the current one
    // Zero makes the first pass look up the clock and offset at minute 0.
    int next_from = 0, clock = 0;
    char offset[16];
    std::size_t offset_size = 0;
    for (int m = 0; m < day.span.minutes; m += step, clock += step) {
        // A step can jump over the start of a span or over several, hence the inner loop. With a
        // span from minute 120 and a step of 50, rows 0, 50 and 100 use the old one and row 150
        // looks up the new clock at 150, not at 120. The first span must begin at or before minute
        // 0, or next - 1 would fall below zero.
        if (m >= next_from) {
            while (next < spans.size() && spans[next].from <= m) ++next;
            // After the last span the limit is the day's end, so no further lookup is made.
            next_from = next < spans.size() ? spans[next].from : day.span.minutes;
            clock = day.span.clock(m);
            // The copy has no terminator, so its length is kept beside it and used for each row
            // until the next span.
            offset_size = offset_text(spans[next - 1].offset_minutes).copy(offset, sizeof offset);
        }
        p = std::copy(prefix.begin(), prefix.end(), p);
        p = put_hm(p, clock);
        *p++ = ',';
        p = std::copy_n(offset, offset_size, p);
        *p++ = ',';
        p = csv_float(p, day.heights[std::size_t(m)]);
        if (!units.empty()) {
            *p++ = ',';
            p = std::copy(units.begin(), units.end(), p);
        }
        *p++ = '\n';
    }
    // Gives back the room that the rows did not need.
    out.resize(std::size_t(p - out.data()));
}

}  // namespace

void write_station_json(JsonWriter& j, const Station& st) {
    j.begin_object();
    j.member("name", st.name);
    j.member("id", st.id);
    j.member("kind", st.is_offset() ? "offset" : "reference");
    j.member("latitude", static_cast<float>(st.latitude()));
    j.member("longitude", static_cast<float>(st.longitude()));
    j.key("mean_level");
    // An offset station gets null here, since its heights come from the reference station named
    // below.
    if (st.is_offset())
        j.null();
    else
        j.value(st.mean_level);
    j.member("units", st.units);
    j.key("datum");
    if (st.datum.empty())
        j.null();
    else
        j.value(st.datum);
    // An offset station must have its reference resolved before this call, as the pointer is
    // followed without a test.
    if (st.is_offset()) {
        j.key("reference");
        j.begin_object();
        j.member("station", st.reference_key);
        j.member("name", st.reference->name);
        j.end_object();
    }
    // Without a source the licence, commercial use and attribution are left out altogether, not
    // written as null.
    if (!st.source.empty()) {
        j.member("source", st.source);
        j.member("license", st.license);
        j.key("commercial_use");
        j.boolean(!st.non_commercial);
        if (!st.attribution.empty()) j.member("attribution", st.attribution);
    }
    j.end_object();
}

namespace {

std::string correction_text(const OffsetPair& c, const std::string& units) {
    // The sign is taken from the whole minutes, because the hours alone would lose it: -30 has 0
    // hours and must read "-0:30". The factor and the signed addition follow, then the units.
    return fmt::format("{}{}:{:02} ×{} {:+} {}", c.minutes < 0 ? '-' : '+', std::abs(c.minutes) / 60,
                       std::abs(c.minutes) % 60, c.factor, c.add, units);
}

const char* sun_all_day_name(SunAllDay s) { return s == SunAllDay::up ? "up" : s == SunAllDay::down ? "down" : ""; }

// Null stands for a day without such an event, so the key is present either way.
void first_sun_json(JsonWriter& j, const Day& day, SunKind kind) {
    const auto e = day.first(kind);
    if (e)
        j.value(day_clock_hms(day, e->at));
    else
        j.null();
}

// An event of the sun or the moon: its name under `key`, the local clock
// and the instant with its offset.
void instant_json(JsonWriter& j, const Day& day, std::string_view key, std::string_view name, std::int64_t at) {
    j.begin_object();
    j.member(key, name);
    j.member("time", day_clock_hms(day, at));
    // Both terms are in seconds until the last division: with a start of 1000 minutes and an
    // instant of 60125, 125 / 60 gives minute 2. The offset is the one in force at that minute, so
    // events on either side of a clock change carry different offsets.
    j.member("at", iso_local(at, day_offset(day, int((at - day.span.start * 60) / 60))));
    j.end_object();
}

// The moon's events of a day and its phase name, illuminated fraction (to
// four decimals) and whether it stays up or down all day.
void moon_json(JsonWriter& j, const Day& day) {
    j.key("moon_events");
    j.begin_array();
    for (const MoonEvent& e : day.moon.events) instant_json(j, day, "kind", moon_kind_text(e.kind), e.at);
    j.end_array();
    j.key("moon");
    j.begin_object();
    j.member("phase", moon_phase_text(day.moon.phase));
    j.member("illuminated", std::round(day.moon.illuminated * 1e4) / 1e4);
    j.key("all_day");
    if (day.moon.all_day == MoonAllDay::no)
        j.null();
    else
        j.value(day.moon.all_day == MoonAllDay::up ? "up" : "down");
    j.end_object();
}

// The sun's members of a day: the first sunrise and sunset, whether the
// sun stays up or down, and every sun event.
void sun_members(JsonWriter& j, const Day& day) {
    j.key("sunrise");
    first_sun_json(j, day, SunKind::sunrise);
    j.key("sunset");
    first_sun_json(j, day, SunKind::sunset);
    j.key("sun");
    // The all-day state is given only when the day has no sun event at all; with one sunrise or
    // sunset this member is null.
    if (day.sun.empty() && day.sun_all_day != SunAllDay::no)
        j.value(sun_all_day_name(day.sun_all_day));
    else
        j.null();
    j.key("sun_events");
    j.begin_array();
    for (const SunEvent& e : day.sun) instant_json(j, day, "event", kind_name(e.kind), e.at);
    j.end_array();
}

// The day's members after its date: the start, the sun, the moon, the high
// and low waters and the heights.
void day_members(JsonWriter& j, const Day& day, int step) {
    // The day begins in its first span, so that span's offset is the right one. The list of spans
    // must not be empty.
    j.member("start", iso_local(day.span.start * 60, day.span.spans.front().offset_minutes));
    j.member("minutes", day.span.minutes);
    sun_members(j, day);
    moon_json(j, day);
    j.key("extremes");
    j.begin_array();
    for (const TideEvent& e : day.extremes) {
        j.begin_object();
        j.member("time", day_clock_hm(day, e.minute));
        j.member("at", iso_local((day.span.start + e.minute) * 60, day_offset(day, e.minute)));
        j.member("kind", kind_name(e.kind));
        j.member("height", e.height);
        j.end_object();
    }
    j.end_array();
    j.key("heights");
    // The view covers just the day's own minutes, so the vector must hold at least that many
    // heights even on a day lengthened by a clock change.
    j.float_array(std::span(day.heights.data(), std::size_t(day.span.minutes)), std::size_t(step));
}

void event_json(JsonWriter& j, const CivilDate& date, const Event& e) {
    j.begin_object();
    j.member("date", format_date(date));
    j.member("time", e.time);
    j.member("at", e.at);
    j.member("event", e.name);
    j.key("height");
    // Events of the sun and moon carry no height and get null, which keeps the members the same
    // for each event.
    if (e.height)
        j.value(*e.height);
    else
        j.null();
    j.end_object();
}

// Text: the local clock, with the zone's abbreviation on a day the clock
// changes, so that a repeated hour reads twice with two names.
void text_hm(Buffer& out, const Day& day, int minute, Clock clock) {
    // The span's clock is in minutes and is scaled to seconds for table_clock.
    put(out, table_clock(day.span.clock(minute) * 60, clock));
    if (day.clock_changes()) {
        out.push_back(' ');
        put(out, day.span.span_at(minute).abbreviation);
    }
}

// Builds one line from the zone and its spans. A day going from CET to CEST might read
// "Europe/Berlin CET +01:00, from 03:00 CEST +02:00 (23:00 hours)", where the last part comes from
// a length of 1380 minutes and is left out when the length is EBBON_MINUTES.
std::string zone_text(const Day& day) {
    std::string out = day.zone;
    for (std::size_t i = 0; i < day.span.spans.size(); ++i) {
        const ZoneSpan& z = day.span.spans[i];
        if (i > 0) out += fmt::format(", from {}", day_clock_hm(day, z.from));
        // These two tests avoid saying a thing twice: the abbreviation is dropped when it equals
        // the zone, and the offset when the abbreviation already is the offset.
        if (z.abbreviation != day.zone) out += " " + z.abbreviation;
        if (z.abbreviation != offset_text(z.offset_minutes)) out += " " + offset_text(z.offset_minutes);
    }
    if (day.span.minutes != EBBON_MINUTES)
        out += fmt::format(" ({}:{:02} hours)", day.span.minutes / 60, day.span.minutes % 60);
    return out;
}

std::string angle_text(float degrees, float minutes, char positive, char negative) {
    // Either part may carry the sign, since a place within one degree of zero can have 0 degrees
    // and negative minutes: 0 and -7.5 give 0°07.500'S.
    const bool south_or_west = degrees < 0 || minutes < 0;
    return fmt::format("{}°{:06.3f}'{}", std::fabs(degrees), std::fabs(minutes), south_or_west ? negative : positive);
}

}  // namespace

std::string clock_hm(int minute) {
    char hm[5];
    // The array has no terminator; the string is built from its start and the end that put_hm
    // returns.
    return std::string(hm, put_hm(hm, minute));
}

std::optional<std::string> clock_hms(float minutes) {
    // The finite test is needed as well, because a NaN passes the comparison with zero.
    if (minutes < 0 || !std::isfinite(minutes)) return std::nullopt;
    // The module forms minutes + seconds / 60 in single precision; rounding
    // to the nearest second recovers the seconds.
    const long seconds = std::lround(double(minutes) * 60.0);
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string source_text(const Station& st) {
    // An empty result means no source; the callers here test for that before writing a line.
    if (st.source.empty()) return {};
    return fmt::format("{}, licence {}{}", printable(st.source), printable(st.license),
                       st.non_commercial ? " (not for commercial use)" : "");
}

std::string kind_name(TideKind kind) { return kind == TideKind::high ? "high" : "low"; }
std::string kind_name(SunKind kind) { return kind == SunKind::sunrise ? "sunrise" : "sunset"; }

int day_offset(const Day& day, int minute) { return day.span.span_at(minute).offset_minutes; }

std::string day_clock_hm(const Day& day, int minute) { return clock_hm(day.span.clock(minute)); }

std::string day_clock_hms(const Day& day, std::int64_t at) {
    // Seconds since the day began. The instant must not lie before the start, or the remainder
    // would be negative and yield no digits.
    const std::int64_t into = at - day.span.start * 60;
    const int minute = int(into / 60), second = int(into % 60);
    char hms[8];
    // The clock works in whole minutes, as do the zone's offsets, so the seconds pass through
    // unchanged.
    return std::string(hms, put_hms(hms, day.span.clock(minute), second));
}

std::string heights_method(const Station& station) {
    if (!station.is_offset()) return station.file_tides ? "harmonics-file" : "harmonic";
    // An offset station is reported as "offset" when its pair is uniform, and as "interpolated"
    // otherwise.
    return station.offsets.uniform() ? "offset" : "interpolated";
}

namespace {

// HH:MM:SS of an instant of the day on the clock asked for: 06:14:05, or
// 6:14:05 AM.
std::string text_hms(const Day& day, std::int64_t at, Clock clock) {
    const std::string hms = day_clock_hms(day, at);
    if (clock == Clock::h24) return hms;
    // Only the hour changes; minutes and seconds are kept from the fourth character on. Hours 0
    // and 12 both show as 12, so 00:05:09 becomes 12:05:09 AM and 12:05:09 becomes 12:05:09 PM.
    const int h = std::stoi(hms.substr(0, 2));
    return fmt::format("{}:{} {}", h % 12 == 0 ? 12 : h % 12, hms.substr(3), h < 12 ? "AM" : "PM");
}

// The local clock "HH:MM:SS" (or with AM and PM) of instants of a day, joined by ", ", each
// with the zone's abbreviation on a day the clock changes.
std::string times_text(const Day& day, const std::vector<std::int64_t>& ats, Clock clock) {
    std::string times;
    for (const std::int64_t at : ats) {
        if (!times.empty()) times += ", ";
        times += text_hms(day, at, clock);
        // The abbreviation is looked up for each instant, since two times on one line can fall on
        // either side of the change.
        if (day.clock_changes()) times += " " + day.span.span_at(int((at - day.span.start * 60) / 60)).abbreviation;
    }
    return times;
}

// Moonrise and moonset lines, and the phase: the principal phase of the day
// with its time, or the stretch, and the illuminated fraction at 12:00.
void moon_text(Buffer& out, const Day& day, Clock clock) {
    for (const MoonKind kind : {MoonKind::moonrise, MoonKind::moonset}) {
        std::vector<std::int64_t> ats;
        for (const MoonEvent& e : day.moon.events)
            if (e.kind == kind) ats.push_back(e.at);
        std::string times = times_text(day, ats, clock);
        // An empty text means that no event of this kind took place, and only then is the all-day
        // state used to say why.
        if (times.empty())
            times = day.moon.all_day == MoonAllDay::up     ? "none (moon up all day)"
                    : day.moon.all_day == MoonAllDay::down ? "none (moon down all day)"
                                                           : "none";
        fmt::format_to(to(out), "{:<12}{}\n", moon_kind_text(kind), times);
    }
    std::string phase = moon_phase_words(day.moon.phase);
    // Events other than rise and set are the principal phases; the time of one is added to the
    // phase's name.
    for (const MoonEvent& e : day.moon.events)
        if (e.kind != MoonKind::moonrise && e.kind != MoonKind::moonset)
            phase += " at " + times_text(day, {e.at}, clock);
    fmt::format_to(to(out), "{:<12}{}, {:.1f} % lit at 12:00\n", "moon", phase, day.moon.illuminated * 100);
}

// The lines of a day's sunrises and sunsets.
void sun_lines(Buffer& out, const Day& day, Clock clock) {
    for (const SunKind kind : {SunKind::sunrise, SunKind::sunset}) {
        std::vector<std::int64_t> ats;
        for (const SunEvent& e : day.sun)
            if (e.kind == kind) ats.push_back(e.at);
        std::string times = times_text(day, ats, clock);
        // A day can have a sunrise and no sunset, so each line decides on its own and may end as a
        // plain "none".
        if (times.empty())
            times = day.sun_all_day == SunAllDay::up     ? "none (sun up all day)"
                    : day.sun_all_day == SunAllDay::down ? "none (sun down all day)"
                                                         : "none";
        fmt::format_to(to(out), "{:<12}{}\n", kind_name(kind), times);
    }
}

// The labels are padded by hand to 12 columns, to line up with the sun and moon lines, which use a
// width of 12.
void day_text(Buffer& out, const Station& st, const Day& day, int step, Clock clock) {
    const int decimals = height_decimals(st.units);
    fmt::format_to(to(out), "{}\n", printable(st.name));
    fmt::format_to(to(out), "position    {}  {}\n", angle_text(st.lat_deg, st.lat_min, 'N', 'S'),
                   angle_text(st.lon_deg, st.lon_min, 'E', 'W'));
    fmt::format_to(to(out), "date        {}  zone {}\n", format_date(day.date), zone_text(day));
    if (st.is_offset()) {
        fmt::format_to(to(out), "reference   {} {}\n", printable(st.reference_key), printable(st.reference->name));
        fmt::format_to(to(out), "offsets     high {}, low {}\n", correction_text(st.offsets.high, st.units),
                       correction_text(st.offsets.low, st.units));
    } else {
        fmt::format_to(to(out), "mean level  {} {}\n", table_height(st.mean_level, st.units), st.units);
    }
    if (!st.datum.empty()) fmt::format_to(to(out), "datum       {}\n", printable(st.datum));
    if (!st.source.empty()) fmt::format_to(to(out), "source      {}\n", source_text(st));
    if (day.interpolated) put(out, "heights     interpolated between the corrected high and low waters\n");
    sun_lines(out, day, clock);
    moon_text(out, day, clock);

    put(out, "\nhigh and low waters\n");
    if (day.extremes.empty()) put(out, "  none\n");
    for (const TideEvent& e : day.extremes) {
        put(out, "  ");
        text_hm(out, day, e.minute, clock);
        fmt::format_to(to(out), "  {:8.{}f} {}  {}\n", e.height, decimals, st.units, kind_name(e.kind));
    }

    // Bars span the day's lowest to highest minute height.
    const auto [low, high] = std::minmax_element(day.heights.begin(), day.heights.end());
    const float span = *high - *low;
    constexpr int bar_width = 40;
    fmt::format_to(to(out), "\nheights every {} minutes\n", step);
    for (int m = 0; m < day.span.minutes; m += step) {
        const float h = day.heights[std::size_t(m)];
        // With a low of 0.5 and a high of 4.5, a height of 2.5 gives 2 / 4 * 40 = 20 marks. A day
        // of constant height has a span of 0 and gets no bars, which avoids a division by zero.
        const int bar = span > 0 ? static_cast<int>(std::lround((h - *low) / span * bar_width)) : 0;
        put(out, "  ");
        text_hm(out, day, m, clock);
        fmt::format_to(to(out), "  {:8.{}f} {}  |", h, decimals, st.units);
        // The buffer is lengthened first and the marks then fill its new end.
        out.resize(out.size() + std::size_t(bar));
        std::fill_n(out.end() - bar, bar, '#');
        out.push_back('\n');
    }
}

// A comment line first, where the station's constants have a source.
void csv_source(Buffer& out, const Station& st) {
    if (!st.source.empty())
        fmt::format_to(to(out), "# {} {}: {}\n", printable(st.id), printable(st.name), source_text(st));
}

void day_csv(Buffer& out, const Station& st, const Day& day, int step) {
    csv_source(out, st);
    put(out, "time,utc_offset,height,units\n");
    height_rows(out, day, step, "", st.units);
}

void day_json(Buffer& out, const Station& st, const Day& day, int step) {
    JsonWriter j(out);
    j.begin_object();
    j.key("station");
    write_station_json(j, st);
    j.member("date", format_date(day.date));
    j.member("zone", day.zone);
    j.member("heights_method", heights_method(st));
    day_members(j, day, step);
    j.end_object();
    out.push_back('\n');
}

}  // namespace

// A format outside the three throws before anything is written to the buffer.
void write_day(Buffer& out, Format format, const Station& station, const Day& day, int step, Clock clock) {
    switch (format) {
        case Format::text: return day_text(out, station, day, step, clock);
        case Format::csv: return day_csv(out, station, day, step);
        case Format::json: return day_json(out, station, day, step);
        default: throw std::invalid_argument("a day is written as text, csv or json");
    }
}

void write_stations(Buffer& out, Format format, const std::vector<CatalogueListing>& list) {
    if (format == Format::json) {
        JsonWriter j(out);
        j.begin_array();
        for (const CatalogueListing& l : list) {
            j.begin_object();
            // The file's id comes first, and the database record is used when there is no file; a
            // listing must have one of the two.
            j.member("id", l.file ? l.file->id : l.record->id);
            j.member("key", l.key);
            j.member("name", l.name);
            j.member("kind", kind_name(l.kind));
            j.member("latitude", l.latitude);
            j.member("longitude", l.longitude);
            j.member("zone", l.zone);
            j.member("units", l.units);
            j.member("country", l.country);
            j.member("region", l.region);
            j.member("source", l.source);
            j.member("license", l.license);
            j.key("commercial_use");
            j.boolean(!l.non_commercial);
            j.key("database_id");
            // Unlike "id", this is null for a listing that has no database record.
            if (l.record)
                j.value(l.record->id);
            else
                j.null();
            // A negative distance means none was given, and the member is left out. Others are
            // rounded to a tenth: 12.34 becomes 123.4, then 123, then 12.3.
            if (l.distance_km >= 0) j.member("distance_km", std::round(l.distance_km * 10) / 10);
            j.end_object();
        }
        j.end_array();
        out.push_back('\n');
        return;
    }
    // The first listing decides for the whole table whether there is a distance column, so a list
    // should carry distances throughout or not at all.
    const bool near = !list.empty() && list.front().distance_km >= 0;
    std::size_t width = 11;
    bool starred = false;
    for (const CatalogueListing& l : list) {
        // Measured on the printable form, because that is what the rows contain. The width starts
        // at 11 and grows to the longest key.
        width = std::max(width, printable(l.key).size());
        starred = starred || l.non_commercial;
    }
    fmt::format_to(to(out), "{:<{}} {:<9} {:>9} {:>10}  {:<22} {:<6}{:<8}{:<11}{:<14}{}name\n", "id", width, "kind",
                   "latitude", "longitude", "zone", "units", "country", "source", "licence", near ? "     km  " : "");
    for (const CatalogueListing& l : list) {
        // The star is joined to the licence before padding, so it takes up room inside the column
        // and does not shift what follows.
        fmt::format_to(to(out), "{:<{}} {:<9} {:9.4f} {:10.4f}  {:<22} {:<6}{:<8}{:<11}{:<14}", printable(l.key), width,
                       kind_name(l.kind), l.latitude, l.longitude, printable(l.zone), printable(l.units),
                       l.country.empty() ? "-" : printable(l.country), printable(l.source),
                       printable(l.license) + (l.non_commercial ? "*" : ""));
        if (near) fmt::format_to(to(out), "{:7.1f}  ", l.distance_km);
        // The name is the last column and needs no padding, whatever its length.
        put(out, printable(l.name));
        out.push_back('\n');
    }
    // The note explains the star and appears only when some row has one.
    if (starred) put(out, "* not for commercial use: the licence of the station's constants forbids it\n");
}

// Gathers the day's sun, tide and moon events into one list in order of time. Each holds its
// seconds since the day began, which is the sort key, beside the ready-made clock and instant
// texts.
std::vector<Event> day_events(const Day& day) {
    std::vector<Event> events;
    for (const SunEvent& e : day.sun) {
        const int minute = int(day.seconds_into(e) / 60);
        const int offset = day_offset(day, minute);
        events.push_back({day.seconds_into(e),
                          day_clock_hms(day, e.at),
                          offset,
                          iso_local(e.at, offset),
                          kind_name(e.kind),
                          {},
                          EventGroup::sun});
    }
    for (const TideEvent& e : day.extremes) {
        const int offset = day_offset(day, e.minute);
        const std::int64_t at = (day.span.start + e.minute) * 60;
        // Tide events are known to the minute, so the seconds are written as ":00" to match the
        // form of the other times.
        events.push_back({std::int64_t(e.minute) * 60, day_clock_hm(day, e.minute) + ":00", offset,
                          iso_local(at, offset), kind_name(e.kind), e.height});
    }
    for (const MoonEvent& e : day.moon.events) {
        const std::int64_t seconds = e.at - day.span.start * 60;
        const int offset = day_offset(day, int(seconds / 60));
        events.push_back({seconds,
                          day_clock_hms(day, e.at),
                          offset,
                          iso_local(e.at, offset),
                          std::string(moon_kind_text(e.kind)),
                          {},
                          EventGroup::moon});
    }
    // The stable sort keeps events of the same second in the order they were added: sun, then
    // tide, then moon.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.seconds < b.seconds; });
    return events;
}

std::string moon_phase_words(MoonPhase phase) {
    switch (phase) {
        case MoonPhase::new_moon: return "new moon";
        case MoonPhase::full_moon: return "full moon";
        default: break;
    }
    // The other phases take their stored name with each underscore turned into a space.
    std::string words(moon_phase_text(phase));
    std::replace(words.begin(), words.end(), '_', ' ');
    return words;
}

RangeWriter::RangeWriter(Buffer& out, const Station& station, const std::string& zone, Format format, bool events_only,
                         int step, bool station_column)
    : out_(out),
      station_(station),
      zone_(zone),
      format_(format),
      events_only_(events_only),
      step_(step),
      station_column_(station_column),
      json_(out) {
    // Refusing text here lets the methods below treat whatever is not CSV as JSON.
    if (format != Format::csv && format != Format::json)
        throw std::invalid_argument("a range is written as csv or json (text: EventTable)");
}

void RangeWriter::begin(bool header) {
    if (format_ == Format::csv) {
        csv_source(out_, station_);
        // The source comment is written even without the header, so a further station added to the
        // same CSV still names its source while the column names are not repeated.
        if (!header) return;
        if (station_column_) put(out_, "station,");
        put(out_, events_only_ ? "date,time,utc_offset,event,height,units\n" : "date,time,utc_offset,height,units\n");
        return;
    }
    // The station and zone are written once; the days or events follow.
    json_.begin_object();
    json_.key("station");
    write_station_json(json_, station_);
    json_.member("zone", zone_);
    json_.member("heights_method", heights_method(station_));
    json_.key(events_only_ ? "events" : "days");
    // The object and this array stay open across the calls of day, and end closes them.
    json_.begin_array();
}

// The extra events are merged in only when events are written; with heights they are ignored.
void RangeWriter::day(const Day& day, const std::vector<Event>& extra) {
    const std::string date = format_date(day.date);
    // A station's id is quoted only when CSV needs it to be.
    std::string station;
    if (station_column_) {
        if (station_.id.find_first_of(",\"\n") == std::string::npos) {
            station = station_.id;
        } else {
            station = "\"";
            // A quote inside the id is doubled, so a"b is written as "a""b".
            for (const char c : station_.id) station += c == '"' ? std::string("\"\"") : std::string(1, c);
            station += "\"";
        }
        // The comma belongs to the prefix, which stays empty without a station column; the rows
        // below can then put it first in either case.
        station += ',';
    }
    if (format_ == Format::csv) {
        if (events_only_) {
            for (const Event& e : merge_events(day_events(day), extra)) {
                fmt::format_to(to(out_), "{}{},{},{},{},", station, date, e.time, offset_text(e.offset_minutes),
                               e.name);
                // An event without a height still writes its comma, leaving height and units empty
                // so that each row has the same number of fields.
                if (e.height) {
                    char text[32];
                    out_.append(text, csv_float(text, *e.height));
                    out_.push_back(',');
                    put(out_, station_.units);
                } else {
                    out_.push_back(',');
                }
                out_.push_back('\n');
            }
        } else {
            // The joined prefix is a temporary that lives until the call returns, long enough for
            // the view that height_rows takes of it.
            height_rows(out_, day, step_, station + date + ",", station_.units);
        }
        return;
    }
    if (events_only_) {
        // Events go straight into the one array, each with its own date, so a day without events
        // adds nothing.
        for (const Event& e : merge_events(day_events(day), extra)) event_json(json_, day.date, e);
    } else {
        json_.begin_object();
        json_.member("date", date);
        day_members(json_, day, step_);
        json_.end_object();
    }
}

void RangeWriter::end() {
    // CSV opened nothing that needs closing.
    if (format_ == Format::csv) return;
    json_.end_array();
    json_.end_object();
    out_.push_back('\n');
}

// Pieces of the forms above, for the writers of other kinds of day.
std::string day_zone_text(const Day& day) { return zone_text(day); }
std::string position_text(const Station& st) {
    return angle_text(st.lat_deg, st.lat_min, 'N', 'S') + "  " + angle_text(st.lon_deg, st.lon_min, 'E', 'W');
}
std::string station_source_text(const Station& st) { return source_text(st); }
void write_csv_source(Buffer& out, const Station& st) { csv_source(out, st); }
void write_sun_members(JsonWriter& j, const Day& day) { sun_members(j, day); }
// This form and the next are fixed to the 24-hour clock, whatever clock the caller uses elsewhere.
void write_sun_lines(Buffer& out, const Day& day) { sun_lines(out, day, Clock::h24); }
void write_clock_text(Buffer& out, const Day& day, int minute) { text_hm(out, day, minute, Clock::h24); }
void write_minute_rows(Buffer& out, const Day& day, int step, std::string_view prefix) {
    // Empty units drop the units column, so a row ends after its height.
    height_rows(out, day, step, prefix, "");
}

}  // namespace ebbon_host
