/*
 * Formats a computed day, a range of days or a list of stations as text, CSV or JSON strings. A
 * day is walked by elapsed minute, and its span turns each index into a wall clock time and a UTC
 * offset, which keeps days with a clock change right. Sun and tide events are brought into one
 * ordered list by day_events for the event outputs. RangeWriter builds its output in pieces:
 * begin, then day for each day, then end, joined in that order; in JSON the pieces form a document
 * only together. The step between heights must be above zero wherever it is taken, or the loops
 * over the minutes would not advance.
 */
#include "report.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ebbon_cli {
namespace {

// JSON whose numbers are floats, so that each is written in the shortest
// form that reads back to the same float.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// An offset station has a null mean_level and gains a "reference" object instead. That object
// reads st.reference, which must be set for such a station.
Json station_json(const Station& st) {
    Json j{{"name", st.name},
           {"latitude", static_cast<float>(st.latitude())},
           {"longitude", static_cast<float>(st.longitude())},
           {"mean_level", st.is_offset() ? Json(nullptr) : Json(st.mean_level)},
           {"units", st.units},
           {"datum", st.datum.empty() ? Json(nullptr) : Json(st.datum)}};
    if (st.is_offset()) j["reference"] = {{"station", st.reference_key}, {"name", st.reference->name}};
    return j;
}

std::string correction_text(const OffsetPair& c, const std::string& units) {
    return fmt::format("{}{}:{:02} ×{} {:+} {}", c.minutes < 0 ? '-' : '+', std::abs(c.minutes) / 60,
                       std::abs(c.minutes) % 60, c.factor, c.add, units);
}

// Any value other than up and down gives an empty string.
const char* sun_all_day_name(SunAllDay s) { return s == SunAllDay::up ? "up" : s == SunAllDay::down ? "down" : ""; }

// Null when the day has no event of this kind, as when the sun stays up or down.
Json first_sun_json(const Day& day, SunKind kind) {
    const auto e = day.first(kind);
    return e ? Json(day_clock_hms(day, e->at)) : Json(nullptr);
}

// The day's fields apart from the station and the zone.
Json day_fields(const Day& day, int step) {
    Json extremes = Json::array();
    for (const TideEvent& e : day.extremes)
        extremes.push_back({{"time", day_clock_hm(day, e.minute)},
                            {"at", iso_local((day.span.start + e.minute) * 60, day_offset(day, e.minute))},
                            {"kind", kind_name(e.kind)},
                            {"height", e.height}});
    Json sun = Json::array();
    for (const SunEvent& e : day.sun) {
        // The offset is taken at the event's own minute, so events on either side of a clock
        // change carry different offsets.
        const int minute = int(day.seconds_into(e) / 60);
        sun.push_back({{"event", kind_name(e.kind)},
                       {"time", day_clock_hms(day, e.at)},
                       {"at", iso_local(e.at, day_offset(day, minute))}});
    }
    Json heights = Json::array();
    // One height per step from minute 0. With a step of 60, a day of 1440 minutes gives 24 heights
    // and one of 1380 gives 23.
    for (int m = 0; m < day.span.minutes; m += step) heights.push_back(day.heights[std::size_t(m)]);
    // "sun" holds a state only when the day has no sun events and is null otherwise, while
    // "sunrise" and "sunset" give just the first of each. The start offset comes from the first
    // span, so the day must have at least one.
    return Json{{"date", format_date(day.date)},
                {"start", iso_local(day.span.start * 60, day.span.spans.front().offset_minutes)},
                {"minutes", day.span.minutes},
                {"sunrise", first_sun_json(day, SunKind::sunrise)},
                {"sunset", first_sun_json(day, SunKind::sunset)},
                {"sun", day.sun.empty() ? Json(sun_all_day_name(day.sun_all_day)) : Json(nullptr)},
                {"sun_events", std::move(sun)},
                {"extremes", std::move(extremes)},
                {"heights", std::move(heights)}};
}

// The height key is kept as null for events without a height, so that the items share one shape.
Json event_json(const CivilDate& date, const Event& e) {
    return Json{{"date", format_date(date)},
                {"time", e.time},
                {"at", e.at},
                {"event", e.name},
                {"height", e.height ? Json(*e.height) : Json(nullptr)}};
}

// Text: the local clock, with the zone's abbreviation on a day the clock
// changes, so that a repeated hour reads twice with two names.
std::string text_hm(const Day& day, int minute) {
    std::string t = day_clock_hm(day, minute);
    if (day.clock_changes()) t += " " + day.span.span_at(minute).abbreviation;
    return t;
}

// Describes the zone with each clock change of the day, leaving out what would repeat.
std::string zone_text(const Day& day) {
    std::string out = day.zone;
    for (std::size_t i = 0; i < day.span.spans.size(); ++i) {
        const ZoneSpan& z = day.span.spans[i];
        // The first span holds from the start of the day, so only later ones need a "from" time.
        if (i > 0) out += fmt::format(", from {}", day_clock_hm(day, z.from));
        // Some zones are named by their abbreviation, and some abbreviations are just the offset
        // in digits; these two tests keep either from appearing twice.
        if (z.abbreviation != day.zone) out += " " + z.abbreviation;
        if (z.abbreviation != offset_text(z.offset_minutes)) out += " " + offset_text(z.offset_minutes);
    }
    // Only a day of unusual length states it: 1380 minutes gives "(23:00 hours)".
    if (day.span.minutes != EBBON_MINUTES)
        out += fmt::format(" ({}:{:02} hours)", day.span.minutes / 60, day.span.minutes % 60);
    return out;
}

// Degrees and minutes both carry the sign, and both are tested because zero degrees cannot show
// it: 0 and -30.5 give "0°30.500'S" when the negative letter is S.
std::string angle_text(float degrees, float minutes, char positive, char negative) {
    const bool south_or_west = degrees < 0 || minutes < 0;
    return fmt::format("{}°{:06.3f}'{}", std::fabs(degrees), std::fabs(minutes),
                       south_or_west ? negative : positive);
}

}  // namespace

// The value is not wrapped at midnight: 1439 gives "23:59" and 1440 gives "24:00".
std::string clock_hm(int minute) { return fmt::format("{:02}:{:02}", minute / 60, minute % 60); }

std::optional<std::string> clock_hms(float minutes) {
    // NaN is not less than zero, so it takes the second test to catch it.
    if (minutes < 0 || !std::isfinite(minutes)) return std::nullopt;
    // The module forms minutes + seconds / 60 in single precision; rounding
    // to the nearest second recovers the seconds.
    const long seconds = std::lround(double(minutes) * 60.0);
    // For example 390.5 minutes are 23430 seconds, which print as 06:30:30.
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string kind_name(TideKind kind) { return kind == TideKind::high ? "high" : "low"; }
std::string kind_name(SunKind kind) { return kind == SunKind::sunrise ? "sunrise" : "sunset"; }

// The minute is an elapsed index into the day, not a clock reading; the two differ after a clock
// change.
int day_offset(const Day& day, int minute) { return day.span.span_at(minute).offset_minutes; }

std::string day_clock_hm(const Day& day, int minute) { return clock_hm(day.span.clock(minute)); }

// `at` is in UTC seconds and must not lie before the day's start, or the minute and second would
// turn negative. An instant 3725 seconds into a day that starts at 00:00 is minute 62, second 5,
// and reads 01:02:05 if the clock has not changed.
std::string day_clock_hms(const Day& day, std::int64_t at) {
    const std::int64_t into = at - day.span.start * 60;
    const int minute = int(into / 60), second = int(into % 60);
    const int clock = day.span.clock(minute);
    return fmt::format("{:02}:{:02}:{:02}", clock / 60, clock % 60, second);
}

// An offset station counts as "offset" when its corrections are uniform, and otherwise as
// "interpolated".
std::string heights_method(const Station& station) {
    if (!station.is_offset()) return "harmonic";
    return station.offsets.uniform() ? "offset" : "interpolated";
}

// The full text report of one day. It needs at least one height, because the lowest and highest
// are dereferenced to scale the bars.
std::string day_text(const Station& st, const Day& day, int step) {
    std::string out;
    out += fmt::format("{}\n", st.name);
    out += fmt::format("position    {}  {}\n", angle_text(st.lat_deg, st.lat_min, 'N', 'S'),
                       angle_text(st.lon_deg, st.lon_min, 'E', 'W'));
    out += fmt::format("date        {}  zone {}\n", format_date(day.date), zone_text(day));
    if (st.is_offset()) {
        out += fmt::format("reference   {} {}\n", st.reference_key, st.reference->name);
        out += fmt::format("offsets     high {}, low {}\n", correction_text(st.offsets.high, st.units),
                           correction_text(st.offsets.low, st.units));
    } else {
        out += fmt::format("mean level  {} {}\n", st.mean_level, st.units);
    }
    if (!st.datum.empty()) out += fmt::format("datum       {}\n", st.datum);
    if (day.interpolated)
        out += "heights     interpolated between the corrected high and low waters\n";
    // A day can hold more than one event of a kind, so the times are joined with commas. On a day
    // when the clock changes each also names its abbreviation, which tells apart the two readings
    // of a repeated hour.
    for (const SunKind kind : {SunKind::sunrise, SunKind::sunset}) {
        std::string times;
        for (const SunEvent& e : day.sun) {
            if (e.kind != kind) continue;
            if (!times.empty()) times += ", ";
            times += day_clock_hms(day, e.at);
            if (day.clock_changes()) times += " " + day.span.span_at(int(day.seconds_into(e) / 60)).abbreviation;
        }
        // Plain "none" is left for a day that has the other kind of event, or whose all-day state
        // is neither up nor down.
        if (times.empty())
            times = day.sun_all_day == SunAllDay::up     ? "none (sun up all day)"
                    : day.sun_all_day == SunAllDay::down ? "none (sun down all day)"
                                                         : "none";
        out += fmt::format("{:<12}{}\n", kind_name(kind), times);
    }

    out += "\nhigh and low waters\n";
    if (day.extremes.empty()) out += "  none\n";
    for (const TideEvent& e : day.extremes)
        out += fmt::format("  {}  {:8.2f} {}  {}\n", text_hm(day, e.minute), e.height, st.units, kind_name(e.kind));

    // Bars span the day's lowest to highest minute height.
    const auto [low, high] = std::minmax_element(day.heights.begin(), day.heights.end());
    const float span = *high - *low;
    constexpr int bar_width = 40;
    out += fmt::format("\nheights every {} minutes\n", step);
    for (int m = 0; m < day.span.minutes; m += step) {
        const float h = day.heights[std::size_t(m)];
        // The lowest height gets no bar and the highest gets 40 marks. With a range of 1.0 to 3.0,
        // a height of 2.5 gives 1.5 / 2.0 * 40 = 30. On a flat day the span is zero, and the test
        // avoids dividing by it.
        const int bar = span > 0 ? static_cast<int>(std::lround((h - *low) / span * bar_width)) : 0;
        out += fmt::format("  {}  {:8.2f} {}  |{}\n", text_hm(day, m), h, st.units, std::string(bar, '#'));
    }
    return out;
}

// The utc_offset column keeps rows distinct when an hour is repeated, since their clock times are
// equal.
std::string day_csv(const Day& day, int step) {
    std::string out = "time,utc_offset,height\n";
    for (int m = 0; m < day.span.minutes; m += step)
        out += fmt::format("{},{},{}\n", day_clock_hm(day, m), offset_text(day_offset(day, m)),
                           day.heights[std::size_t(m)]);
    return out;
}

std::string day_json(const Station& st, const Day& day, int step) {
    Json doc{{"station", station_json(st)}};
    Json fields = day_fields(day, step);
    // Keys are written in the order they are first set, so the zone and method are put between the
    // date and the remaining fields. A key added to day_fields reaches this output only if it is
    // also named in the list below.
    doc["date"] = fields["date"];
    doc["zone"] = day.zone;
    doc["heights_method"] = heights_method(st);
    for (const char* key : {"start", "minutes", "sunrise", "sunset", "sun", "sun_events", "extremes", "heights"})
        doc[key] = fields[key];
    // The -1 asks for compact output on one line. Bytes that are not valid UTF-8 are replaced,
    // where the default handler would throw.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string stations_text(const std::vector<StationListing>& list) {
    // A negative distance means that none was measured. The first entry decides for the whole
    // table, so a list must have distances throughout or not at all, or the columns will not match
    // the heading.
    const bool near = !list.empty() && list.front().distance_km >= 0;
    std::string out = fmt::format("{:<11} {:<9} {:>9} {:>10}  {:<22} {:<6}{}name\n", "id", "kind", "latitude",
                                  "longitude", "zone", "units", near ? "     km  " : "");
    for (const StationListing& l : list) {
        const HarmonicsStation& s = *l.station;
        out += fmt::format("{:<11} {:<9} {:9.4f} {:10.4f}  {:<22} {:<6}", s.id, kind_name(s.kind), s.latitude,
                           s.longitude, s.zone, short_unit(s.units));
        if (near) out += fmt::format("{:7.1f}  ", l.distance_km);
        out += s.name + "\n";
    }
    return out;
}

std::string stations_json(const std::vector<StationListing>& list) {
    // This uses the library's own ordered type, whose numbers are doubles, and not the float-based
    // Json above, so coordinates are not narrowed.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const StationListing& l : list) {
        const HarmonicsStation& s = *l.station;
        nlohmann::ordered_json j{{"id", s.id},          {"name", s.name},           {"kind", kind_name(s.kind)},
                                 {"latitude", s.latitude}, {"longitude", s.longitude}, {"zone", s.zone},
                                 {"units", short_unit(s.units)}};
        // Rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3. Without a distance the
        // key is left out, not set to null.
        if (l.distance_km >= 0) j["distance_km"] = std::round(l.distance_km * 10) / 10;
        out.push_back(std::move(j));
    }
    return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Puts the day's sun and tide events into one list in time order. Sun events have no height; tide
// events are known to the minute, so their seconds are written as ":00".
std::vector<Event> day_events(const Day& day) {
    std::vector<Event> events;
    for (const SunEvent& e : day.sun) {
        const int minute = int(day.seconds_into(e) / 60);
        const int offset = day_offset(day, minute);
        events.push_back({day.seconds_into(e), day_clock_hms(day, e.at), offset, iso_local(e.at, offset),
                          kind_name(e.kind), {}});
    }
    for (const TideEvent& e : day.extremes) {
        const int offset = day_offset(day, e.minute);
        const std::int64_t at = (day.span.start + e.minute) * 60;
        events.push_back({std::int64_t(e.minute) * 60, day_clock_hm(day, e.minute) + ":00", offset,
                          iso_local(at, offset), kind_name(e.kind), e.height});
    }
    // The stable sort keeps the order of insertion at equal times, so a sun event comes before a
    // tide event of the same second.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.seconds < b.seconds; });
    return events;
}

std::string RangeWriter::begin() const {
    if (format_ == Format::csv)
        return events_only_ ? "date,time,utc_offset,event,height\n" : "date,time,utc_offset,height\n";
    // The station and zone are written once; the days or events follow.
    std::string head = Json{{"station", station_json(station_)},
                            {"zone", zone_},
                            {"heights_method", heights_method(station_)}}
                           .dump(-1, ' ', false, Json::error_handler_t::replace);
    // Removes the closing brace so that the array can be opened inside the same object; end closes
    // both.
    head.pop_back();
    return head + (events_only_ ? ",\"events\":[" : ",\"days\":[");
}

std::string RangeWriter::day(const Day& day) {
    std::string out;
    const std::string date = format_date(day.date);
    if (format_ == Format::csv) {
        if (events_only_) {
            // An event without a height leaves the last field empty, so the number of columns does
            // not change.
            for (const Event& e : day_events(day))
                out += fmt::format("{},{},{},{},{}\n", date, e.time, offset_text(e.offset_minutes), e.name,
                                   e.height ? fmt::format("{}", *e.height) : "");
        } else {
            for (int m = 0; m < day.span.minutes; m += step_)
                out += fmt::format("{},{},{},{}\n", date, day_clock_hm(day, m), offset_text(day_offset(day, m)),
                                   day.heights[std::size_t(m)]);
        }
        return out;
    }
    // The comma goes before an item, and first_ lasts across calls, so a day without events adds
    // nothing and leaves no stray comma. One writer therefore serves one document.
    auto item = [&](const Json& j) {
        out += first_ ? "" : ",";
        first_ = false;
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    if (events_only_) {
        for (const Event& e : day_events(day)) item(event_json(day.date, e));
    } else {
        item(day_fields(day, step_));
    }
    return out;
}

// Closes the array and the object that begin left open; CSV has nothing to close.
std::string RangeWriter::end() const { return format_ == Format::csv ? "" : "]}\n"; }

}  // namespace ebbon_cli
