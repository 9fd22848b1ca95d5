// ebbon day: one day's tide table.
#include <memory>

#include "commands.hpp"
#include "ebbon_host/forecast.hpp"

namespace ebbon_cli {
namespace {

// Loads the station, then its zone, then the date, in that order because a default date is today
// in that zone. A current station goes on to current_day; a tide station is forecast and written
// here. Both are reached through the callback set at registration, once the options are parsed.
struct DayOptions {
    StationOptions station;
    DateOption date;
    int step = 60;
    Format format = Format::text;
    Clock clock = Clock::h24;
};

void run_day(const DayOptions& o) {
    const Station st = load_station(o.station, o.format);
    const Zone zone = display_zone(o.station, st);
    const CivilDate date = o.date.in(zone);
    if (st.current) return current_day(o.station, st, zone, date, o.format, o.step);
    Forecast forecast(st, zone);
    Buffer out;
    write_day(out, o.format, st, forecast.day(date), o.step, o.clock);
    // Output waits until the day is complete, so a failed forecast prints nothing.
    emit(out);
    note_file_years(forecast, st);
}

}  // namespace

void setup_day(CLI::App& app) {
    // Shared with the callback: the options are bound by reference and must outlive this function.
    auto o = std::make_shared<DayOptions>();
    CLI::App* day = app.add_subcommand("day", "One day's tide table: sun times, high and low waters, heights.");
    add_station_option(*day, o->station);
    add_date_option(*day, o->date, "local date YYYY-MM-DD; default: today in the zone");
    add_step_option(*day, o->step);
    add_format_option(*day, o->format, {Format::text, Format::csv, Format::json});
    add_clock_option(*day, o->clock);
    add_source_options(*day, o->station);
    add_method_option(*day, o->station);
    add_zone_option(*day, o->station);
    day->callback([o] { run_day(*o); });
}

}  // namespace ebbon_cli
