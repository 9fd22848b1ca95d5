// The commands of `ebbon`.  Each has its own options record and a setup
// routine that adds the command to the program, registers its options into
// a record that the command's callback owns, and runs the command from that
// callback when it is the one given.
//
// A command reports failure by throwing: UsageError (exit status 2) for
// what the command line asks that cannot be done, AmbiguousStation (2),
// anything else (1) for a data problem.
#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/plot.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/zone.hpp"

namespace ebbon_cli {

// The commands are written in terms of the host library.
using namespace ebbon_host;

void setup_day(CLI::App& app);
void setup_range(CLI::App& app);
void setup_plot(CLI::App& app);
void setup_calendar(CLI::App& app);
void setup_station(CLI::App& app);
void setup_stations(CLI::App& app);
void setup_stats(CLI::App& app);
void setup_serve(CLI::App& app);  // serve.cpp: runs ebbon-serve

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What names a station and how it is shown, as most commands take it.
struct StationOptions {
    std::string station;          // a station file, or a harmonics station's id or name; empty: the built-in one
    std::string harmonics;        // --harmonics
    std::string database;         // --stations-db
    std::string datum;            // --datum; empty: the station's chart datum
    std::string units;            // --units; empty: the station's own
    std::string zone;             // --zone; empty: the station's own, else UTC+9
    std::string method = "file";  // --method: file or module (harmonics-file stations)
    std::vector<const CLI::Option*> naming;  // the options that set `station`
};

// --station; --harmonics, --stations-db, --units and --datum; --zone.  Separate, so that each
// command lists its options in its own order.
void add_station_option(CLI::App& command, StationOptions& o);
void add_source_options(CLI::App& command, StationOptions& o);
void add_zone_option(CLI::App& command, StationOptions& o);
// --method, for the commands that predict.
void add_method_option(CLI::App& command, StationOptions& o);
// A note on stderr when the forecast left the harmonics file's years.
void note_file_years(const Forecast& forecast, const Station& st);
extern const std::string station_help, harmonics_help, database_help;

// --step: minutes between listed heights.
void add_step_option(CLI::App& command, int& step);

// --format, one of `allowed` (the first is the default), through a checked
// map from the names text, csv and json.
void add_format_option(CLI::App& command, Format& format, std::vector<Format> allowed);

// The station the options name.  Says on stderr when much of its tide is
// left out (unless `quiet`), and when CSV heights are interpolated.
Station load_station(const StationOptions& o, Format format = Format::text, bool quiet = false);

// The display zone: --zone, else the station's, else the module's UTC+9.
Zone display_zone(const StationOptions& o, const Station& st);

// A date option: a real calendar day in the years the module predicts
// for; today in the display zone when the option is not given.
CivilDate date_option(const std::string& option, const std::string& text, const Zone& zone, bool given = true);

// --date, which may be left out for today.
struct DateOption {
    std::string text;
    const CLI::Option* option = nullptr;
    CivilDate in(const Zone& zone) const { return date_option("--date", text, zone, option->count() > 0); }
};
void add_date_option(CLI::App& command, DateOption& date, const std::string& help);

// --from and --to as local dates or date-times, and --fold (span.cpp).
struct SpanOptions {
    std::string from, to;
    std::string fold;  // earlier, later, or empty: refuse a time the clock skips or repeats
    const CLI::Option* from_option = nullptr;
};
void add_span_options(CLI::App& command, SpanOptions& o, bool required = true);
// The instants [from, to) in UTC seconds: --from's local midnight (or
// time), to the midnight after --to's date (or its time); and the local
// dates of the first and last day they touch.
struct TimeSpan {
    std::int64_t from, to;
    CivilDate first, last;
};
TimeSpan time_span(const SpanOptions& o, const Zone& zone);

// --clock 12|24 for text output.
void add_clock_option(CLI::App& command, Clock& clock);

// --station given once or more; empty: the built-in station.
void add_stations_option(CLI::App& command, StationOptions& o, std::vector<std::string>& stations);
// Runs `each` for every station of those (the built-in one when none is
// given), with `base`'s other options and the station's place in the list;
// several stations' JSON documents become the array of one,
// {"stations": [...]}: `each` writes a comma before all but the first and
// no newline after its document.
void for_each_station(const StationOptions& base, const std::vector<std::string>& stations, Format format,
                      const std::function<void(const StationOptions&, std::size_t)>& each);

// A current station's day and plot (currents.cpp; its range in range.cpp), in --units
// (knots, m/s or cm/s; knots when not given).
SpeedUnit current_unit(const StationOptions& o);
void current_day(const StationOptions& o, const Station& st, const Zone& zone, CivilDate date, Format format, int step);
// The plot as SVG, or as PNG with `png`, of `size`.
void current_plot(const StationOptions& o, const Station& st, const Zone& zone, CivilDate first, int days,
                  const std::string& output, bool png, PlotSize size);

// Writes what a command produced, every byte, and empties the buffer; a
// failure to write is a data problem.
void emit(Buffer& out);
void emit(std::string_view text);

// Writes each day from `from` to `to` with `writer` (begin, day, end)
// from `forecast`'s days, emitting as it goes.  A day that fails says
// which: what came before it stands, and the exit status tells that the
// output is not whole.
template <class Writer, class Forecaster>
void write_range(Writer& writer, Forecaster& forecast, Buffer& out, CivilDate from, CivilDate to) {
    writer.begin();
    emit(out);
    for (long n = days_from_civil(from); n <= days_from_civil(to); ++n) {
        const CivilDate d = civil_from_days(n);
        try {
            writer.day(forecast.day(d));
            emit(out);
        } catch (const std::exception& e) {
            throw std::runtime_error(format_date(d) + ": " + e.what());
        }
    }
    writer.end();
    emit(out);
}

}  // namespace ebbon_cli
