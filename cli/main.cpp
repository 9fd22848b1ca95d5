// ebbon: tide tables and tide curves for one station, from its harmonic
// constants, through the prediction module's one export.
//
// Exit status: 0 done, 1 a data problem (station file, output file), 2 a
// usage problem (unknown option, impossible date).  Every failure is one
// line on stderr and nothing on stdout.

#include <array>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "civil_date.hpp"
#include "forecast.hpp"
#include "harmonics.hpp"
#include "lookup.hpp"
#include "plot.hpp"
#include "report.hpp"
#include "station.hpp"
#include "text.hpp"
#include "zone.hpp"

#ifndef EBBON_VERSION
#define EBBON_VERSION "unknown"
#endif

using namespace ebbon_cli;

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A date from the command line: a real calendar day in the years the
// module predicts for; today in the display zone when the option is not
// given.
CivilDate date_option(const std::string& option, const std::string& text, const Zone& zone, bool given = true) {
    if (!given) {
        const CivilDate today = zone.today();
        if (!within_years(today))
            throw UsageError(fmt::format("today, {} in {}, lies outside the years {} to {}; give --date",
                                         format_date(today), zone.name(), first_year, last_year));
        return today;
    }
    const auto date = parse_date(text);
    if (!date)
        throw UsageError(fmt::format("{}: '{}' is not a calendar date of the form YYYY-MM-DD", option,
                                     escaped_excerpt(text)));
    if (!within_years(*date))
        throw UsageError(fmt::format("{}: {} lies outside the years {} to {}", option, text, first_year,
                                     last_year));
    return *date;
}

// "LAT,LON" in decimal degrees.
std::array<double, 2> position_option(const std::string& text) {
    double lat = 0, lon = 0;
    char comma = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%lf %c %lf %c", &lat, &comma, &lon, &rest) != 3 || comma != ',' ||
        !(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180))
        throw UsageError(fmt::format("--near: '{}' is not LAT,LON in degrees (north and east positive)", text));
    return {lat, lon};
}

// One line on stderr when much of a station's tide is left out.
void warn_dropped(const Station& st) {
    const Station& s = st.is_offset() ? *st.reference : st;
    if (s.dropped_share <= 0.05) return;
    std::string names;
    for (const DroppedConstituent& d : s.dropped) names += (names.empty() ? "" : " ") + d.name;
    std::fprintf(stderr, "ebbon: warning: %.1f %% of %s's summed amplitudes are in constituents the module "
                 "does not have, left out: %s\n", 100 * s.dropped_share, s.name.c_str(), names.c_str());
}

// Writes what a command produced, every byte; a failure to write is a data
// problem.
int emit(const std::string& text) {
    if (!write_all(STDOUT_FILENO, text))
        throw std::runtime_error(fmt::format("cannot write to standard output: {}", std::strerror(errno)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tide tables and tide curves for one station, in its own local time: a station file or any station of the harmonics files.", "ebbon"};
    app.set_version_flag("--version", std::string("ebbon ") + EBBON_VERSION);

    std::string station_path, date_text, from_text, to_text, output, format, harmonics, units, text, near, zone;
    int step = 60, days = 1;
    std::size_t limit = 0;
    bool events_only = false;
    const std::string station_help =
        "a station file (TOML), or a station of the harmonics file by id (9447130) or name "
        "(exact, else a unique part); default: the built-in station";
    const std::string step_help = "minutes between listed heights (1 to 1440)";
    const std::string harmonics_help =
        "harmonics file (TCD); default: $EBBON_HARMONICS, else /usr/share/xtide/harmonics-*.tcd";
    const std::string units_help = "heights in ft, m or cm; default: the station's own units";
    const std::string zone_help =
        "time zone of the dates and times: an IANA name (America/New_York), UTC or +HH:MM; "
        "default: the station's own, else UTC+9";
    auto common = [&](CLI::App* command) {
        command->add_option("--harmonics", harmonics, harmonics_help);
        command->add_option("--units", units, units_help)->check(CLI::IsMember({"ft", "m", "cm"}));
    };

    std::vector<const CLI::Option*> station_options;
    CLI::App* day = app.add_subcommand("day", "One day's tide table: sun times, high and low waters, heights.");
    station_options.push_back(day->add_option("--station", station_path, station_help));
    CLI::Option* day_date = day->add_option("--date", date_text, "local date YYYY-MM-DD; default: today in the zone");
    day->add_option("--step", step, step_help)->check(CLI::Range(1, 1440));
    day->add_option("--format", format, "text, csv or json; default: text")
        ->check(CLI::IsMember({"text", "csv", "json"}));
    common(day);
    day->add_option("--zone", zone, zone_help);

    CLI::App* range = app.add_subcommand("range", "Several days in turn, from one date to another.");
    range->add_option("--from", from_text, "first local date YYYY-MM-DD")->required();
    range->add_option("--to", to_text, "last local date YYYY-MM-DD")->required();
    station_options.push_back(range->add_option("--station", station_path, station_help));
    range->add_option("--format", format, "csv or json; default: csv")->check(CLI::IsMember({"csv", "json"}));
    range->add_option("--step", step, step_help)->check(CLI::Range(1, 1440));
    range->add_flag("--events", events_only, "only high and low waters and sun events, one row each");
    common(range);
    range->add_option("--zone", zone, zone_help);

    CLI::App* plot = app.add_subcommand("plot", "An SVG picture of the tide curve.");
    station_options.push_back(plot->add_option("--station", station_path, station_help));
    CLI::Option* plot_date = plot->add_option("--date", date_text, "first local date YYYY-MM-DD; default: today in the zone");
    plot->add_option("--days", days, "number of days (1 to 31); default: 1")->check(CLI::Range(1, 31));
    plot->add_option("--output", output, "the SVG file to write")->required();
    common(plot);
    plot->add_option("--zone", zone, zone_help);

    CLI::App* station = app.add_subcommand(
        "station", "Print a station as a station file that reproduces it; without X, the built-in one, as a template.");
    station_options.push_back(station->add_option("X", station_path, "a station file, or a harmonics station's id or name"));
    station_options.push_back(station->add_option("--station", station_path, station_help));
    common(station);

    CLI::App* stations = app.add_subcommand("stations", "List the stations of the harmonics files.");
    stations->add_option("TEXT", text, "part of the name, or the station id; default: every station");
    stations->add_option("--near", near, "LAT,LON: nearest first, with the distance in km");
    stations->add_option("--limit", limit, "at most this many stations");
    stations->add_option("--format", format, "text or json; default: text")->check(CLI::IsMember({"text", "json"}));
    stations->add_option("--harmonics", harmonics, harmonics_help);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 2;
    }

    StationFinder finder(harmonics);
    auto station_option = [&](const std::string& key) {
        // An empty name given on the command line is not the built-in station.
        for (const CLI::Option* given : station_options)
            if (given->count() > 0 && key.empty())
                throw UsageError("--station: give a station file, or a station's id or name (empty gives nothing)");
        const Station st = finder.find(key, units);
        if (!station->parsed()) warn_dropped(st);
        if (format == "csv" && heights_method(st) == "interpolated")
            std::fprintf(stderr, "ebbon: note: the heights are interpolated between the corrected high and "
                         "low waters\n");
        return st;
    };
    // The display zone: --zone, else the station's, else the module's UTC+9.
    auto zone_of = [&](const Station& st) {
        try {
            return Zone::parse(!zone.empty() ? zone : !st.zone.empty() ? st.zone : "+09:00");
        } catch (const ZoneError& e) {
            throw UsageError(e.what());
        }
    };
    try {
        if (stations->parsed()) {
            std::array<double, 2> point{};
            if (!near.empty()) point = position_option(near);
            const auto list = list_stations(finder.index(), text, near.empty() ? nullptr : point.data(), limit);
            return emit(format == "json" ? stations_json(list) : stations_text(list));
        }
        if (day->parsed()) {
            const Station st = station_option(station_path);
            const Zone z = zone_of(st);
            const CivilDate date = date_option("--date", date_text, z, day_date->count() > 0);
            Forecast forecast(st, z);
            const Day d = forecast.day(date);
            if (format == "csv") return emit(day_csv(d, step));
            if (format == "json") return emit(day_json(st, d, step));
            return emit(day_text(st, d, step));
        }
        if (range->parsed()) {
            const Station st = station_option(station_path);
            const Zone z = zone_of(st);
            const CivilDate from = date_option("--from", from_text, z), to = date_option("--to", to_text, z);
            if (days_from_civil(to) < days_from_civil(from))
                throw UsageError(fmt::format("--to {} comes before --from {}", to_text, from_text));
            Forecast forecast(st, z);
            RangeWriter writer(st, z.name(), format == "json" ? RangeWriter::Format::json : RangeWriter::Format::csv,
                               events_only, step);
            emit(writer.begin());
            for (long n = days_from_civil(from); n <= days_from_civil(to); ++n) {
                // A day that fails says which: what came before it stands, and
                // the exit status tells that the output is not whole.
                const CivilDate d = civil_from_days(n);
                try {
                    emit(writer.day(forecast.day(d)));
                } catch (const std::exception& e) {
                    throw std::runtime_error(fmt::format("{}: {}", format_date(d), e.what()));
                }
            }
            return emit(writer.end());
        }
        if (plot->parsed()) {
            const Station st = station_option(station_path);
            const Zone z = zone_of(st);
            const CivilDate first = date_option("--date", date_text, z, plot_date->count() > 0);
            const CivilDate last = add_days(first, days - 1);
            if (last.year > last_year)
                throw UsageError(fmt::format("--days {}: the plot would end after {}", days, last_year));
            Forecast forecast(st, z);
            std::vector<Day> series;
            for (int k = 0; k < days; ++k) series.push_back(forecast.day(add_days(first, k)));
            write_file_replacing(output, plot_svg(st, series));
            return 0;
        }
        if (station->parsed()) return emit(station_to_toml(station_option(station_path)));
        throw UsageError("a command is required: day, range, plot, station or stations (see ebbon --help)");
    } catch (const AmbiguousStation& e) {
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 2;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 1;
    }
}
