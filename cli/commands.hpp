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
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/zone.hpp"

namespace ebbon_cli {

// The commands are written in terms of the host library.
using namespace ebbon_host;

void setup_day(CLI::App& app);
void setup_range(CLI::App& app);
void setup_plot(CLI::App& app);
void setup_station(CLI::App& app);
void setup_stations(CLI::App& app);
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

// Writes what a command produced, every byte, and empties the buffer; a
// failure to write is a data problem.
void emit(Buffer& out);
void emit(std::string_view text);

}  // namespace ebbon_cli
