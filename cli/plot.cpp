// ebbon plot: the tide curve as an SVG picture.
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/plot.hpp"
#include "ebbon_host/write_file.hpp"

namespace ebbon_cli {
namespace {

struct PlotOptions {
    StationOptions station;
    DateOption date;
    int days = 1;
    std::string output;
};

void run_plot(const PlotOptions& o) {
    const Station st = load_station(o.station);
    const Zone zone = display_zone(o.station, st);
    const CivilDate first = o.date.in(zone);
    const CivilDate last = add_days(first, o.days - 1);
    if (last.year > last_year)
        throw UsageError(fmt::format("--days {}: the plot would end after {}", o.days, last_year));
    if (st.current) return current_plot(o.station, st, zone, first, o.days, o.output);
    Forecast forecast(st, zone);
    std::vector<Day> series;
    for (int k = 0; k < o.days; ++k) series.push_back(forecast.day(add_days(first, k)));
    write_file_replacing(o.output, plot_svg(st, series));
    note_file_years(forecast, st);
}

}  // namespace

void setup_plot(CLI::App& app) {
    auto o = std::make_shared<PlotOptions>();
    CLI::App* plot = app.add_subcommand("plot", "An SVG picture of the tide curve.");
    add_station_option(*plot, o->station);
    add_date_option(*plot, o->date, "first local date YYYY-MM-DD; default: today in the zone");
    plot->add_option("--days", o->days, "number of days (1 to 31); default: 1")->check(CLI::Range(1, 31));
    plot->add_option("--output", o->output, "the SVG file to write")->required();
    add_source_options(*plot, o->station);
    add_method_option(*plot, o->station);
    add_zone_option(*plot, o->station);
    plot->callback([o] { run_plot(*o); });
}

}  // namespace ebbon_cli
