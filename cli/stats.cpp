// ebbon stats: the tide over a span of local time at one station or several.
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/stats.hpp"
#include "ebbon_host/table.hpp"

namespace ebbon_cli {
namespace {

// Computes the statistics of the tide over a span and prints them station by station. setup_stats
// binds the options to a shared StatsOptions, which the callback passes to run_stats; there
// for_each_station calls the lambda with the options of one station, and a new StatsAccumulator
// takes that station's days one at a time.
struct StatsOptions {
    StationOptions station;
    std::vector<std::string> stations;
    SpanOptions span;
    Clock clock = Clock::h24;
    Format format = Format::text;
};

void run_stats(const StatsOptions& o) {
    const bool several = o.stations.size() > 1;
    const bool json = o.format == Format::json;
    for_each_station(o.station, o.stations, o.format, [&](const StationOptions& so, std::size_t i) {
        const Station st = load_station(so, o.format);
        const Zone zone = display_zone(so, st);
        const TimeSpan span = time_span(o.span, zone);
        Forecast forecast(st, zone);
        StatsAccumulator stats;
        // Counting in day numbers carries the loop over month and year ends, with the last day
        // included. clip_day cuts the days to the span, so a start at 06:00 leaves the earlier
        // hours of that day out.
        for (long n = days_from_civil(span.first); n <= days_from_civil(span.last); ++n)
            stats.add(clip_day(forecast.day(civil_from_days(n)), span.from, span.to));
        Buffer out;
        if (i > 0) out.push_back(json ? ',' : '\n');
        write_stats(out, o.format, st, zone, stats.result(span.from, span.to), o.clock);
        // Cuts the last character of the station's JSON, so that the comma of the next station
        // follows the object directly.
        if (several && json) out.resize(out.size() - 1);
        emit(out);
        note_file_years(forecast, st);
    });
}

}  // namespace

void setup_stats(CLI::App& app) {
    auto o = std::make_shared<StatsOptions>();
    CLI::App* stats = app.add_subcommand(
        "stats",
        "The tide over a span: highest and lowest water, mean level, mean range, mean higher high and lower low "
        "water, counts of events.");
    add_span_options(*stats, o->span);
    add_stations_option(*stats, o->station, o->stations);
    add_format_option(*stats, o->format, {Format::text, Format::json});
    add_clock_option(*stats, o->clock);
    add_source_options(*stats, o->station);
    add_method_option(*stats, o->station);
    add_zone_option(*stats, o->station);
    stats->callback([o] { run_stats(*o); });
}

}  // namespace ebbon_cli
