// ebbon plot: the tide curve as an SVG or PNG picture.
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/plot.hpp"
#include "ebbon_host/table.hpp"
#include "ebbon_host/write_file.hpp"

namespace ebbon_cli {
namespace {

// Draws a run of local days as one picture and writes it to the named output. The days come either
// from --date and --days or from a --from/--to span, and parsing refuses a mix of the two. Tide
// days are clipped to the span and drawn here, while a current station's days go whole to
// current_plot. Both limits, 31 days and the last year, are checked before the first day is
// forecast.
struct PlotOptions {
    StationOptions station;
    DateOption date;
    int days = 1;
    SpanOptions span;  // instead of --date and --days
    std::string output;
    Format format = Format::svg;
    const CLI::Option* format_given = nullptr;
    PlotSize size;
};

// Without --format, a file named *.png is PNG.
bool png(const PlotOptions& o) {
    // An explicit --format wins over the name, so --format svg with tide.png writes SVG; the
    // default value alone could not tell the two cases apart. A bare .png, four characters, counts
    // as no extension.
    return o.format_given->count() > 0 ? o.format == Format::png : o.output.size() > 4 && o.output.ends_with(".png");
}

void run_plot(const PlotOptions& o) {
    const Station st = load_station(o.station);
    const Zone zone = display_zone(o.station, st);
    if (st.current) {
        // A current station's days, whole: from --date for --days, or those the span touches.
        CivilDate first = o.date.in(zone);
        int days = o.days;
        if (o.span.from_option->count() > 0) {
            const TimeSpan span = time_span(o.span, zone);
            first = span.first;
            // Both ends count: a span touching the 3rd to the 5th gives 5 - 3 + 1 = 3 days.
            days = int(days_from_civil(span.last) - days_from_civil(span.first) + 1);
        }
        // --days is already held to 1 to 31 by its option check; a span is first limited here.
        if (days > 31) throw UsageError(fmt::format("{} days; a plot shows 1 to 31", days));
        if (add_days(first, days - 1).year > last_year)
            throw UsageError(fmt::format("--days {}: the plot would end after {}", days, last_year));
        return current_plot(o.station, st, zone, first, days, o.output, png(o), o.size);
    }
    Forecast forecast(st, zone);
    std::vector<Day> series;
    if (o.span.from_option->count() > 0) {
        // Any span of local time within 31 days, its first and last days cut.
        const TimeSpan span = time_span(o.span, zone);
        const long days = days_from_civil(span.last) - days_from_civil(span.first) + 1;
        if (days > 31)
            throw UsageError(
                fmt::format("--from {} --to {}: {} days; a plot shows 1 to 31", o.span.from, o.span.to, days));
        // Each day is forecast whole and then cut, so 18:00 to 06:00 the next day gives two
        // partial days.
        for (long k = 0; k < days; ++k)
            series.push_back(clip_day(forecast.day(add_days(span.first, k)), span.from, span.to));
    } else {
        const CivilDate first = o.date.in(zone);
        const CivilDate last = add_days(first, o.days - 1);
        if (last.year > last_year)
            throw UsageError(fmt::format("--days {}: the plot would end after {}", o.days, last_year));
        for (int k = 0; k < o.days; ++k) series.push_back(forecast.day(add_days(first, k)));
    }
    // The picture is finished before the output is touched, so a day that fails leaves it as it
    // was.
    const std::string svg = plot_svg(st, series, o.size);
    write_file_replacing(o.output, png(o) ? svg_to_png(svg) : svg);
    note_file_years(forecast, st);
}

}  // namespace

void setup_plot(CLI::App& app) {
    auto o = std::make_shared<PlotOptions>();
    CLI::App* plot = app.add_subcommand("plot", "An SVG or PNG picture of the tide curve.");
    add_station_option(*plot, o->station);
    add_date_option(*plot, o->date, "first local date YYYY-MM-DD; default: today in the zone");
    CLI::Option* days =
        plot->add_option("--days", o->days, "number of days (1 to 31); default: 1")->check(CLI::Range(1, 31));
    add_span_options(*plot, o->span, false);
    // --from must already be registered, and --date too, since CLI11 throws on an unknown name.
    // --to is covered as well, because it needs --from.
    plot->get_option("--from")->excludes("--date")->excludes(days);
    plot->add_option("--output", o->output,
                     "the file to write (- for standard output); without --format, a name ending in .png is PNG")
        ->required();
    add_format_option(*plot, o->format, {Format::svg, Format::png});
    o->format_given = plot->get_option("--format");
    plot->add_option("--width", o->size.width,
                     fmt::format("width in pixels ({} to {}); default: 1000", plot_min_width, plot_max_width))
        ->check(CLI::Range(plot_min_width, plot_max_width));
    plot->add_option("--height", o->size.height,
                     fmt::format("height in pixels ({} to {}); default: 540", plot_min_height, plot_max_height))
        ->check(CLI::Range(plot_min_height, plot_max_height));
    add_source_options(*plot, o->station);
    add_method_option(*plot, o->station);
    add_zone_option(*plot, o->station);
    plot->callback([o] { run_plot(*o); });
}

}  // namespace ebbon_cli
