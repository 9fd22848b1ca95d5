// ebbon range: several days in turn, at one station or several.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/current_report.hpp"
#include "ebbon_host/current_table.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/ics.hpp"
#include "ebbon_host/marks.hpp"
#include "ebbon_host/table.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_cli {
namespace {

struct RangeOptions {
    StationOptions station;
    std::vector<std::string> stations;
    SpanOptions span;
    int step = 60;
    bool events_only = false;
    std::optional<double> mark;
    Clock clock = Clock::h24;
    bool ics_sun = false, ics_moon = false;
    Format format = Format::csv;
};

// When the file was made, for DTSTAMP: now, or SOURCE_DATE_EPOCH where it
// is set (a file made twice is then the same file).
std::int64_t ics_stamp() {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long v = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0' && v >= 0) return v;
    }
    return std::int64_t(std::time(nullptr));
}

// The days as one iCalendar file, each high and low water (and sun event)
// an event at its UTC minute.
void run_range_ics(const RangeOptions& o, const Station& st, Forecast& forecast, const TimeSpan& span) {
    std::vector<IcsEvent> events;
    for (long n = days_from_civil(span.first); n <= days_from_civil(span.last); ++n) {
        const CivilDate d = civil_from_days(n);
        try {
            const Day day = clip_day(forecast.day(d), span.from, span.to);
            std::vector<Event> extra;
            if (o.mark)
                extra = crossing_events(
                    day, mark_crossings(forecast, *o.mark, day.span.start, day.span.start + day.span.minutes),
                    float(*o.mark));
            for (IcsEvent& e : ics_day_events(st, day, o.ics_sun, o.ics_moon, extra)) events.push_back(std::move(e));
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("{}: {}", format_date(d), e.what()));
        }
    }
    const IcsCalendar calendar{"Tides: " + st.name, ics_station_key(st), st.name,
                               std::pair{st.latitude(), st.longitude()}, ics_stamp()};
    emit(ics_text(calendar, events));
}

// Runs `each` on every local day of the span, a day that fails saying
// which: what came before it stands, and the exit status tells that the
// output is not whole.
template <class Each>
void each_day(const TimeSpan& span, Each&& each) {
    for (long n = days_from_civil(span.first); n <= days_from_civil(span.last); ++n) {
        const CivilDate d = civil_from_days(n);
        try {
            each(d);
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("{}: {}", format_date(d), e.what()));
        }
    }
}

// A current station's days of the span, each limited to it: a table of
// events (text), the events as a calendar (ics), the speeds or events in
// csv or json.
void range_current(const RangeOptions& o, const StationOptions& so, const Station& st, const Zone& zone,
                   const TimeSpan& span, std::size_t index, bool several) {
    if (o.mark) throw UsageError(fmt::format("--mark: {} is a current station, without levels", printable(st.name)));
    if (several && o.format == Format::csv)
        throw UsageError(
            fmt::format("--format csv: {} is a current station, whose columns are not a tide's; "
                        "several stations with a current one as text or json",
                        printable(st.name)));
    if ((o.ics_sun || o.ics_moon) && o.format != Format::ics)
        throw UsageError(o.ics_sun ? "--ics-sun: only with --format ics" : "--ics-moon: only with --format ics");
    const SpeedUnit unit = current_unit(so);
    CurrentForecast forecast(st, zone, unit);
    // Text lists the moon's events; ics with --ics-moon.
    const bool moon = o.format == Format::text || (o.format == Format::ics && o.ics_moon);
    const auto day_of = [&](CivilDate d) { return clip_current_day(forecast.day(d, moon), span.from, span.to); };
    if (o.format == Format::ics) {
        std::vector<IcsEvent> events;
        each_day(span, [&](CivilDate d) {
            for (IcsEvent& e : ics_current_day_events(st, day_of(d), o.ics_sun, o.ics_moon))
                events.push_back(std::move(e));
        });
        emit(ics_text({"Currents: " + st.name, ics_station_key(st), st.name, std::pair{st.latitude(), st.longitude()},
                       ics_stamp()},
                      events));
        return;
    }
    Buffer out;
    if (o.format == Format::text) {
        if (index > 0) out.push_back('\n');
        CurrentEventTable table(out, st, zone.name(), unit, o.clock);
        table.begin();
        emit(out);
        each_day(span, [&](CivilDate d) {
            const CurrentDay whole = forecast.day(d, moon);
            const CurrentDay day = clip_current_day(whole, span.from, span.to);
            table.day(day, day.day.span.minutes == whole.day.span.minutes);
            emit(out);
        });
        return;
    }
    // Several stations' JSON documents are the elements of one array.
    if (several && index > 0) out.push_back(',');
    CurrentRangeWriter writer(out, st, zone.name(), unit, o.format, o.events_only, o.step);
    writer.begin();
    emit(out);
    each_day(span, [&](CivilDate d) {
        writer.day(day_of(d));
        emit(out);
    });
    writer.end();
    if (several) out.resize(out.size() - 1);
    emit(out);
}

// One station's days from the span's first to its last, each limited to
// the span; `index` counts the stations written before.
void range_station(const RangeOptions& o, const StationOptions& so, std::size_t index, bool several) {
    const Station st = load_station(so, o.format);
    const Zone zone = display_zone(so, st);
    const TimeSpan span = time_span(o.span, zone);
    if (st.current) return range_current(o, so, st, zone, span, index, several);
    Forecast forecast(st, zone);
    if (o.format == Format::ics) {
        run_range_ics(o, st, forecast, span);
        note_file_years(forecast, st);
        return;
    }
    if (o.ics_sun || o.ics_moon)
        throw UsageError(o.ics_sun ? "--ics-sun: only with --format ics" : "--ics-moon: only with --format ics");
    // The rows of heights show no moon.
    if (o.format == Format::csv && !o.events_only && !o.mark) forecast.without_moon();
    Buffer out;
    // A mark lists events: its crossings are events among the others.
    const bool events = o.events_only || o.mark.has_value();
    const std::optional<float> mark = o.mark ? std::optional<float>(float(*o.mark)) : std::nullopt;
    std::optional<RangeWriter> writer;
    std::optional<EventTable> table;
    if (o.format == Format::text) {
        if (index > 0) out.push_back('\n');
        table.emplace(out, st, zone.name(), o.clock, mark);
        table->begin();
    } else {
        if (o.format == Format::json && index > 0) out.push_back(',');
        writer.emplace(out, st, zone.name(), o.format, events, o.step, several);
        writer->begin(index == 0);
    }
    emit(out);
    for (long n = days_from_civil(span.first); n <= days_from_civil(span.last); ++n) {
        // A day that fails says which: what came before it stands, and the
        // exit status tells that the output is not whole.
        const CivilDate d = civil_from_days(n);
        try {
            const Day whole = forecast.day(d);
            const Day day = clip_day(whole, span.from, span.to);
            std::vector<Event> extra;
            if (mark)
                extra = crossing_events(
                    day, mark_crossings(forecast, *o.mark, day.span.start, day.span.start + day.span.minutes), *mark);
            if (table)
                table->day(day, merge_events(day_events(day), extra), day.span.minutes == whole.span.minutes);
            else
                writer->day(day, extra);
            emit(out);
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("{}: {}", format_date(d), e.what()));
        }
    }
    if (writer) {
        writer->end();
        // Several stations' documents are the elements of one array.
        if (several && o.format == Format::json) out.resize(out.size() - 1);
    }
    emit(out);
    note_file_years(forecast, st);
}

void run_range(const RangeOptions& o) {
    // An iCalendar file is one station's calendar: its UIDs and places are the station's.
    if (o.format == Format::ics && o.stations.size() > 1)
        throw UsageError("--format ics: one --station per calendar file");
    for_each_station(o.station, o.stations, o.format,
                     [&](const StationOptions& so, std::size_t i) { range_station(o, so, i, o.stations.size() > 1); });
}

}  // namespace

void setup_range(CLI::App& app) {
    auto o = std::make_shared<RangeOptions>();
    CLI::App* range = app.add_subcommand("range",
                                         "Several days in turn, or any span of local time, at one station or several.");
    add_span_options(*range, o->span);
    add_stations_option(*range, o->station, o->stations);
    add_format_option(*range, o->format, {Format::csv, Format::json, Format::text, Format::ics});
    add_step_option(*range, o->step);
    range->add_flag("--events", o->events_only,
                    "only high and low waters, sun and moon events, one row each (text always lists events)");
    range->add_option("--mark", o->mark,
                      "a level, in the output's units: the times the tide rises and falls through it, as events");
    range->add_flag("--ics-sun", o->ics_sun,
                    "with --format ics: sunrises and sunsets as events too (high and low waters always)");
    range->add_flag("--ics-moon", o->ics_moon, "with --format ics: moonrises, moonsets and the moon's phases too");
    add_clock_option(*range, o->clock);
    add_source_options(*range, o->station);
    add_method_option(*range, o->station);
    add_zone_option(*range, o->station);
    range->callback([o] { run_range(*o); });
}

}  // namespace ebbon_cli
