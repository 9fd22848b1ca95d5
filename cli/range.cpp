// ebbon range: several days in turn, at one station or several.
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/marks.hpp"
#include "ebbon_host/table.hpp"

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
    Format format = Format::csv;
};

// One station's days from the span's first to its last, each limited to
// the span; `index` counts the stations written before.
void range_station(const RangeOptions& o, const StationOptions& so, std::size_t index, bool several) {
    const Station st = load_station(so, o.format);
    const Zone zone = display_zone(so, st);
    const TimeSpan span = time_span(o.span, zone);
    Forecast forecast(st, zone);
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
    add_format_option(*range, o->format, {Format::csv, Format::json, Format::text});
    add_step_option(*range, o->step);
    range->add_flag("--events", o->events_only,
                    "only high and low waters and sun events, one row each (text always lists events)");
    range->add_option("--mark", o->mark,
                      "a level, in the output's units: the times the tide rises and falls through it, as events");
    add_clock_option(*range, o->clock);
    add_source_options(*range, o->station);
    add_method_option(*range, o->station);
    add_zone_option(*range, o->station);
    range->callback([o] { run_range(*o); });
}

}  // namespace ebbon_cli
