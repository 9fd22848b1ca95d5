/*
 * Renders tide events and statistics into a caller's Buffer as aligned text, and statistics also
 * as JSON. Instants are UTC seconds, while positions in a day are elapsed minutes or seconds from
 * its start, which the day's span turns into wall clock time. clip_day cuts a day to a range, and
 * crossing_events and merge_events build event lists of the kind EventTable prints. EventTable
 * needs begin before the first day, because the two share the last zone abbreviation printed, and
 * that state carries on from one day to the next.
 */
#include "ebbon_host/table.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

auto to(Buffer& out) { return std::back_inserter(out); }

// Index 0 is Sunday, so weekday adds 4 to place day number 0 on Thursday. The extra 7 keeps the
// index from going negative before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3, Wednesday.
const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// 1970-01-01 was a Thursday.
const char* weekday(CivilDate d) { return weekdays[(days_from_civil(d) % 7 + 7 + 4) % 7]; }

// The local date, clock (seconds after midnight) and abbreviation of an
// instant in a zone.
struct LocalAt {
    CivilDate date;
    int seconds;
    // The span in force at the instant, kept so that the caller can print its abbreviation without
    // a second lookup.
    ZoneSpan zone;
};

LocalAt local_at(const Zone& zone, std::int64_t utc) {
    const ZoneSpan z = zone.at(utc);
    const std::int64_t local = utc + std::int64_t(z.offset_minutes) * 60;
    // The division has to round down for instants before 1970: local second -1 belongs to day -1
    // at second 86399, where truncation would give day 0 at second -1.
    const std::int64_t day = floor_div(local, 86400);
    return {civil_from_days(long(day)), int(local - day * 86400), z};
}

std::string local_text(const Zone& zone, std::int64_t utc, Clock clock) {
    const LocalAt l = local_at(zone, utc);
    return fmt::format("{} {} {}", format_date(l.date), table_clock(l.seconds, clock), l.zone.abbreviation);
}

}  // namespace

// Digits after the point for a height in these units. Units not listed get two, the same as feet.
int height_decimals(std::string_view units) {
    if (units == "ft") return 2;
    if (units == "m") return 3;
    if (units == "cm") return 1;
    return 2;
}

std::string table_height(double height, std::string_view units) {
    // The second argument supplies the precision. In feet, -0.004 becomes "-0.00" and loses its
    // sign below, while -0.006 becomes "-0.01" and keeps it, since the 1 is found.
    std::string text = fmt::format("{:.{}f}", height, height_decimals(units));
    // A height that rounds to zero is printed without its sign.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string table_clock(int clock_seconds, Clock clock) {
    // Rounds to the nearest minute, but stops at 23:59: 86370 seconds would round to minute 1440
    // and print as 24:00, a time that belongs to the next day.
    const int minute = std::min((clock_seconds + 30) / 60, 1439);
    const int h = minute / 60, m = minute % 60;
    if (clock == Clock::h24) return fmt::format("{:02}:{:02}", h, m);
    // Hours 0 and 12 both print as 12, told apart by AM and PM. The hour is padded with a space so
    // that the columns stay aligned.
    return fmt::format("{:>2}:{:02} {}", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
}

// Returns the part of the day from `from` up to but not including `to`, both UTC seconds. Minute
// indexes in the result count from the start of the part, so spans, heights and extremes are all
// shifted by `first`.
Day clip_day(const Day& day, std::int64_t from, std::int64_t to) {
    const std::int64_t start = day.span.start * 60;
    // Index of the first whole minute at or after t, held within 0 and the day's length. 61
    // seconds after the start gives (61 + 59) / 60 = 2, as minute 1 has already begun.
    const auto minute_at = [&](std::int64_t t) {
        const std::int64_t m = t <= start ? 0 : (t - start + 59) / 60;
        return int(std::min<std::int64_t>(m, day.span.minutes));
    };
    // A range that ends before it starts gives an empty part, not a negative length.
    const int first = minute_at(from), last = std::max(first, minute_at(to));
    // A day of zero minutes also leaves here, so the code below can count on at least one minute.
    if (first == 0 && last == day.span.minutes) return day;
    Day c;
    c.date = day.date;
    c.zone = day.zone;
    c.interpolated = day.interpolated;
    c.sun_all_day = day.sun_all_day;
    c.span.start = day.span.start + first;
    c.span.minutes = last - first;
    // An empty part at the day's end has `first` equal to the minute count, one past the last
    // minute. The lookup then uses the last minute and the clock adds the difference: with 1440
    // minutes, `at` is 1439 and 1 is added.
    const int at = std::min(first, day.span.minutes - 1);
    c.span.first_clock = day.span.clock(at) + (first - at);
    ZoneSpan z = day.span.span_at(at);
    // The span in force at the cut began earlier, but has to cover the part from its minute 0.
    z.from = 0;
    c.span.spans.push_back(z);
    // Later clock changes move with the cut: a change at minute 120 of a day cut at minute 60
    // comes at minute 60 of the part. A change exactly at the cut is already covered by the span
    // pushed above.
    for (const ZoneSpan& s : day.span.spans)
        if (s.from > first && s.from < last) c.span.spans.push_back({s.from - first, s.offset_minutes, s.abbreviation});
    c.heights.assign(day.heights.begin() + first, day.heights.begin() + last);
    // Minutes are rounded up, so the part can run past `to`. With `to` 90 seconds into the day,
    // the part ends at 120, and the tests on `to` below drop an event at 100.
    const std::int64_t begin = c.span.start * 60, end = begin + std::int64_t(c.span.minutes) * 60;
    for (const SunEvent& e : day.sun)
        if (e.at >= std::max(begin, from) && e.at < std::min(end, to)) c.sun.push_back(e);
    // A part without sunrise or sunset has the sun up or down throughout:
    // as the last event before it left it, else as the first after it
    // finds it.
    if (c.sun.empty() && !day.sun.empty()) {
        // This relies on day.sun being in time order: the loop keeps the last event before the
        // part, and front() is the first of the day. A day without sun events keeps its own
        // sun_all_day, copied above.
        const SunEvent* before = nullptr;
        for (const SunEvent& e : day.sun)
            if (e.at < begin) before = &e;
        const bool up = before ? before->kind == SunKind::sunrise : day.sun.front().kind == SunKind::sunset;
        c.sun_all_day = up ? SunAllDay::up : SunAllDay::down;
    }
    for (const TideEvent& e : day.extremes)
        if (e.minute >= first && e.minute < last) c.extremes.push_back({e.minute - first, e.kind, e.height});
    // The day's moon, with its events within.
    c.moon = day.moon;
    // The copied moon still holds the whole day's events, so they are cut to the same bounds as
    // the sun's.
    std::erase_if(c.moon.events,
                  [&](const MoonEvent& e) { return e.at < std::max(begin, from) || e.at >= std::min(end, to); });
    return c;
}

// Turns the crossings that fall within the day into events at the given level, timed in seconds
// from the day's start. The input order is kept, so crossings must be in time order if the result
// is to go to merge_events.
std::vector<Event> crossing_events(const Day& day, const std::vector<Crossing>& crossings, float level) {
    std::vector<Event> out;
    const std::int64_t start = day.span.start * 60, end = start + std::int64_t(day.span.minutes) * 60;
    for (const Crossing& c : crossings) {
        // The end is excluded, so a crossing exactly at the day's end is left to the next day and
        // not listed twice.
        if (c.at < start || c.at >= end) continue;
        // The offset is looked up at the crossing's own minute, so that on a day when the clock
        // changes, later events get the new offset.
        const int offset = day_offset(day, int((c.at - start) / 60));
        out.push_back({c.at - start, day_clock_hms(day, c.at), offset, iso_local(c.at, offset),
                       c.rising ? "rising" : "falling", level});
    }
    return out;
}

// Both lists must already be sorted by seconds. At equal times the events of `a` come before those
// of `b`.
std::vector<Event> merge_events(const std::vector<Event>& a, const std::vector<Event>& b) {
    std::vector<Event> out;
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
               [](const Event& x, const Event& y) { return x.seconds < y.seconds; });
    return out;
}

std::string station_heading(const Station& st) {
    // A station without an id is headed by its name alone, without empty brackets.
    return st.id.empty() ? printable(st.name) : fmt::format("{} ({})", printable(st.name), printable(st.id));
}

EventTable::EventTable(Buffer& out, const Station& station, const std::string& zone, Clock clock,
                       std::optional<float> mark)
    : out_(out), station_(station), zone_(zone), clock_(clock), mark_(mark) {}

void EventTable::begin() {
    fmt::format_to(to(out_), "{}\n", station_heading(station_));
    fmt::format_to(to(out_), "zone {}, heights in {}{}{}\n", printable(zone_), printable(station_.units),
                   station_.datum.empty() ? "" : " above ", printable(station_.datum));
    if (!station_.source.empty()) fmt::format_to(to(out_), "source {}\n", source_text(station_));
    if (mark_)
        fmt::format_to(to(out_), "mark {} {}: the times the tide rises and falls through it\n",
                       table_height(*mark_, station_.units), printable(station_.units));
    // The reference is dereferenced for an offset station only, so such a station must have it
    // set.
    if (station_.is_offset())
        fmt::format_to(to(out_), "offset station of {} {}\n", printable(station_.reference_key),
                       printable(station_.reference->name));
    // Makes the first event after the heading show its zone abbreviation, whatever was printed
    // before.
    abbreviation_.clear();
}

namespace {

// An event without a height as a table names it: "sunrise", "moonset",
// and the moon's phases in words, "full moon", "first quarter".
std::string event_words(const Event& e) {
    // What passes this test is a moon phase. "new" and "full" gain the word moon; other names only
    // have their underscores turned into spaces.
    if (e.group != EventGroup::moon || e.name == "moonrise" || e.name == "moonset") return e.name;
    if (e.name == "new" || e.name == "full") return e.name + " moon";
    std::string words = e.name;
    std::replace(words.begin(), words.end(), '_', ' ');
    return words;
}

}  // namespace

// Prints one day's heading and its events in the order given. `whole` says that the day was not
// cut to a part.
void EventTable::day(const Day& day, const std::vector<Event>& events, bool whole) {
    fmt::format_to(to(out_), "\n{} {}\n", format_date(day.date), weekday(day.date));
    for (const Event& e : events) {
        const int minute = int(e.seconds / 60);
        // The span maps the elapsed minute to the wall clock, which can differ after a clock
        // change. The seconds are added back so that table_clock can round them.
        const int clock = day.span.clock(minute) * 60 + int(e.seconds % 60);
        const std::string& abbreviation = day.span.span_at(minute).abbreviation;
        // The abbreviation is printed only where it differs from the last one, also across days;
        // otherwise the padded column stays blank.
        const bool show = abbreviation != abbreviation_;
        abbreviation_ = abbreviation;
        fmt::format_to(to(out_), "  {} {:<6} ", table_clock(clock, clock_), show ? printable(abbreviation) : "");
        if (e.height)
            fmt::format_to(to(out_), "{:<8} {:>8} {}", e.name, table_height(*e.height, station_.units),
                           printable(station_.units));
        else
            fmt::format_to(to(out_), "{}", event_words(e));
        out_.push_back('\n');
    }
    // A cut day may carry a sun_all_day that clip_day worked out for the part alone, so "all day"
    // is claimed for whole days only.
    if (whole && day.sun.empty() && day.sun_all_day != SunAllDay::no)
        fmt::format_to(to(out_), "  sun {} all day\n", day.sun_all_day == SunAllDay::up ? "up" : "down");
}

void write_stats(Buffer& out, Format format, const Station& st, const Zone& zone, const TideStats& s, Clock clock) {
    const std::string& u = st.units;
    if (format == Format::json) {
        JsonWriter j(out);
        j.begin_object();
        j.key("station");
        write_station_json(j, st);
        j.member("zone", zone.name());
        // The zone is asked at each instant in turn, as the two ends of the period can lie on
        // different sides of a clock change.
        j.member("from", iso_local(s.from, zone.at(s.from).offset_minutes));
        j.member("to", iso_local(s.to, zone.at(s.to).offset_minutes));
        for (const auto& [name, w] : {std::pair{"highest", s.highest}, std::pair{"lowest", s.lowest}}) {
            j.key(name);
            if (!w) {
                j.null();
                continue;
            }
            j.begin_object();
            j.member("at", iso_local(w->at, zone.at(w->at).offset_minutes));
            j.member("height", w->height);
            j.end_object();
        }
        j.member("minutes", std::int64_t(s.minutes));
        j.member("mean_level", s.mean_level);
        const std::pair<const char*, std::optional<double>> means[] = {
            {"mean_high_water", s.mean_high_water},
            {"mean_low_water", s.mean_low_water},
            {"mean_range", s.mean_range},
            {"mean_higher_high_water", s.mean_higher_high_water},
            {"mean_lower_low_water", s.mean_lower_low_water}};
        // An absent mean is written as null, so the set of keys is the same for every result.
        for (const auto& [name, v] : means) {
            j.key(name);
            if (v)
                j.value(*v);
            else
                j.null();
        }
        j.member("tidal_days", s.tidal_days);
        j.key("counts");
        j.begin_object();
        j.member("high", s.highs);
        j.member("low", s.lows);
        j.member("sunrise", s.sunrises);
        j.member("sunset", s.sunsets);
        j.end_object();
        j.end_object();
        out.push_back('\n');
        return;
    }
    fmt::format_to(to(out), "{}\n", station_heading(st));
    fmt::format_to(to(out), "{:<24}{}\n", "zone", printable(zone.name()));
    if (!st.source.empty()) fmt::format_to(to(out), "{:<24}{}\n", "source", source_text(st));
    fmt::format_to(to(out), "{:<24}{}\n", "from", local_text(zone, s.from, clock));
    fmt::format_to(to(out), "{:<24}{}\n", "to", local_text(zone, s.to, clock));
    if (!st.datum.empty()) fmt::format_to(to(out), "{:<24}{}\n", "datum", printable(st.datum));
    for (const auto& [name, w] : {std::pair{"highest water", s.highest}, std::pair{"lowest water", s.lowest}}) {
        if (w)
            fmt::format_to(to(out), "{:<24}{} {}  {}\n", name, table_height(w->height, u), printable(u),
                           local_text(zone, w->at, clock));
        else
            fmt::format_to(to(out), "{:<24}none\n", name);
    }
    // A mean that is absent or not finite prints as "none". The note still follows, so the reader
    // sees how many minutes or tidal days stood behind it.
    const auto line = [&](const char* name, std::optional<double> v, const std::string& note = "") {
        if (v && std::isfinite(*v))
            fmt::format_to(to(out), "{:<24}{} {}{}\n", name, table_height(*v, u), printable(u), note);
        else
            fmt::format_to(to(out), "{:<24}none{}\n", name, note);
    };
    line("mean level", s.mean_level, fmt::format("  ({} minute heights)", s.minutes));
    line("mean high water", s.mean_high_water);
    line("mean low water", s.mean_low_water);
    line("mean range", s.mean_range);
    const std::string days = fmt::format("  ({} tidal days of 24 h 50 min 28 s)", s.tidal_days);
    line("mean higher high water", s.mean_higher_high_water, days);
    line("mean lower low water", s.mean_lower_low_water, days);
    fmt::format_to(to(out), "{:<24}{} high, {} low\n", "waters", s.highs, s.lows);
    fmt::format_to(to(out), "{:<24}{} sunrises, {} sunsets\n", "sun", s.sunrises, s.sunsets);
}

}  // namespace ebbon_host
