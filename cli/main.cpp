// ebbon: tide tables and tide curves for one station, from its harmonic
// constants, through the prediction module's one export.
//
// Exit status: 0 done, 1 a data problem (station file, output file), 2 a
// usage problem (unknown option, impossible date).  Every failure is one
// line on stderr and nothing on stdout.

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "civil_date.hpp"
#include "forecast.hpp"
#include "plot.hpp"
#include "report.hpp"
#include "station.hpp"

#ifndef EBBON_VERSION
#define EBBON_VERSION "unknown"
#endif

using namespace ebbon_cli;

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A date from the command line: a real calendar day in the years the
// module predicts for; today (UTC+9) when the option is not given.
CivilDate date_option(const std::string& option, const std::string& text, bool given = true) {
    if (!given) return today_utc9();
    const auto date = parse_date(text);
    if (!date)
        throw UsageError(fmt::format("{}: '{}' is not a calendar date of the form YYYY-MM-DD", option, text));
    if (date->year < first_year || date->year > last_year)
        throw UsageError(fmt::format("{}: {} lies outside the years {} to {}", option, text, first_year,
                                     last_year));
    return *date;
}

Station station_option(const std::string& path) {
    return path.empty() ? builtin_station() : load_station(path);
}

// Writes what a command produced; a failure to write is a data problem.
int emit(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0)
        throw std::runtime_error("cannot write to standard output");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tide tables and tide curves for one station, in zone time UTC+9.", "ebbon"};
    app.set_version_flag("--version", std::string("ebbon ") + EBBON_VERSION);

    std::string station_path, date_text, from_text, to_text, output, format;
    int step = 60, days = 1;
    bool events_only = false;
    const std::string station_help = "station file (TOML); default: the built-in station";
    const std::string step_help = "minutes between listed heights (1 to 1440)";

    CLI::App* day = app.add_subcommand("day", "One day's tide table: sun times, high and low waters, heights.");
    day->add_option("--station", station_path, station_help);
    CLI::Option* day_date = day->add_option("--date", date_text, "local date YYYY-MM-DD; default: today in UTC+9");
    day->add_option("--step", step, step_help)->check(CLI::Range(1, 1440));
    day->add_option("--format", format, "text, csv or json; default: text")
        ->check(CLI::IsMember({"text", "csv", "json"}));

    CLI::App* range = app.add_subcommand("range", "Several days in turn, from one date to another.");
    range->add_option("--from", from_text, "first local date YYYY-MM-DD")->required();
    range->add_option("--to", to_text, "last local date YYYY-MM-DD")->required();
    range->add_option("--station", station_path, station_help);
    range->add_option("--format", format, "csv or json; default: csv")->check(CLI::IsMember({"csv", "json"}));
    range->add_option("--step", step, step_help)->check(CLI::Range(1, 1440));
    range->add_flag("--events", events_only, "only high and low waters and sun events, one row each");

    CLI::App* plot = app.add_subcommand("plot", "An SVG picture of the tide curve.");
    plot->add_option("--station", station_path, station_help);
    CLI::Option* plot_date = plot->add_option("--date", date_text, "first local date YYYY-MM-DD; default: today in UTC+9");
    plot->add_option("--days", days, "number of days (1 to 31); default: 1")->check(CLI::Range(1, 31));
    plot->add_option("--output", output, "the SVG file to write")->required();

    CLI::App* station = app.add_subcommand(
        "station", "Print a station as the module sees it; without FILE, the built-in one, as a template.");
    station->add_option("FILE", station_path, "station file (TOML)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 2;
    }

    try {
        if (day->parsed()) {
            const CivilDate date = date_option("--date", date_text, day_date->count() > 0);
            const Station st = station_option(station_path);
            Forecast forecast(st);
            const Day d = forecast.day(date);
            if (format == "csv") return emit(day_csv(d, step));
            if (format == "json") return emit(day_json(st, d, step));
            return emit(day_text(st, d, step));
        }
        if (range->parsed()) {
            const CivilDate from = date_option("--from", from_text), to = date_option("--to", to_text);
            if (days_from_civil(to) < days_from_civil(from))
                throw UsageError(fmt::format("--to {} comes before --from {}", to_text, from_text));
            const Station st = station_option(station_path);
            Forecast forecast(st);
            RangeWriter writer(st, format == "json" ? RangeWriter::Format::json : RangeWriter::Format::csv,
                               events_only, step);
            emit(writer.begin());
            for (long n = days_from_civil(from); n <= days_from_civil(to); ++n)
                emit(writer.day(forecast.day(civil_from_days(n))));
            return emit(writer.end());
        }
        if (plot->parsed()) {
            const CivilDate first = date_option("--date", date_text, plot_date->count() > 0);
            const CivilDate last = add_days(first, days - 1);
            if (last.year > last_year)
                throw UsageError(fmt::format("--days {}: the plot would end after {}", days, last_year));
            const Station st = station_option(station_path);
            Forecast forecast(st);
            std::vector<Day> series;
            for (int k = 0; k < days; ++k) series.push_back(forecast.day(add_days(first, k)));
            write_file_replacing(output, plot_svg(st, series));
            return 0;
        }
        if (station->parsed()) return emit(station_to_toml(station_option(station_path)));
        throw UsageError("a command is required: day, range, plot or station (see ebbon --help)");
    } catch (const UsageError& e) {
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 1;
    }
}
