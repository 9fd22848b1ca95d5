// ebbon range: several days in turn.
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/forecast.hpp"

namespace ebbon_cli {
namespace {

struct RangeOptions {
    StationOptions station;
    std::string from, to;
    int step = 60;
    bool events_only = false;
    Format format = Format::csv;
};

void run_range(const RangeOptions& o) {
    const Station st = load_station(o.station, o.format);
    const Zone zone = display_zone(o.station, st);
    const CivilDate from = date_option("--from", o.from, zone), to = date_option("--to", o.to, zone);
    if (days_from_civil(to) < days_from_civil(from))
        throw UsageError(fmt::format("--to {} comes before --from {}", o.to, o.from));
    if (st.current) return current_range(o.station, st, zone, from, to, o.format, o.events_only, o.step);
    Forecast forecast(st, zone);
    Buffer out;
    RangeWriter writer(out, st, zone.name(), o.format, o.events_only, o.step);
    write_range(writer, forecast, out, from, to);
    note_file_years(forecast, st);
}

}  // namespace

void setup_range(CLI::App& app) {
    auto o = std::make_shared<RangeOptions>();
    CLI::App* range = app.add_subcommand("range", "Several days in turn, from one date to another.");
    range->add_option("--from", o->from, "first local date YYYY-MM-DD")->required();
    range->add_option("--to", o->to, "last local date YYYY-MM-DD")->required();
    add_station_option(*range, o->station);
    add_format_option(*range, o->format, {Format::csv, Format::json});
    add_step_option(*range, o->step);
    range->add_flag("--events", o->events_only, "only high and low waters and sun events, one row each");
    add_source_options(*range, o->station);
    add_method_option(*range, o->station);
    add_zone_option(*range, o->station);
    range->callback([o] { run_range(*o); });
}

}  // namespace ebbon_cli
