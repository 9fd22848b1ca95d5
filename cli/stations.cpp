// ebbon stations: the stations of the harmonics files and the tide database.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/lookup.hpp"

namespace ebbon_cli {
namespace {

// Adds the `stations` command and lists stations from the harmonics files and, where there is one,
// the tide database. setup_stations binds the options to one shared StationsOptions that the
// callback captures, so the values outlive the setup call and are filled in by the time the
// callback runs. run_stations checks the position and the kind first, then gets the index and the
// database from one StationFinder, and writes the whole listing to a buffer before emitting it.
struct StationsOptions {
    std::string text;  // part of the name, or the id
    std::string near;  // LAT,LON
    std::size_t limit = 0;
    std::string kind;  // empty: tide stations with --near, else all
    Format format = Format::text;
    std::string harmonics;
    std::string database;  // --stations-db
    std::string country;   // ISO 3166-1 code
};

// "LAT,LON" in decimal degrees.
std::array<double, 2> position_option(const std::string& text) {
    double lat = 0, lon = 0;
    char comma = 0, rest = 0;
    // The count must be exactly three: text after the longitude fills `rest` and makes it four, so
    // "47.6,-122.3x" is refused, as is "47.6" with one. The ranges are tested as negated `<=` so
    // that NaN, which sscanf can read, fails too.
    if (std::sscanf(text.c_str(), "%lf %c %lf %c", &lat, &comma, &lon, &rest) != 3 || comma != ',' ||
        !(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180))
        throw UsageError(fmt::format("--near: '{}' is not LAT,LON in degrees (north and east positive)", text));
    return {lat, lon};
}

void run_stations(const StationsOptions& o) {
    std::array<double, 2> point{};
    // Parsed before the finder is made, so a malformed --near ends the command before any station
    // is looked up.
    if (!o.near.empty()) point = position_option(o.near);
    std::optional<KindFilter> kinds;
    if (!o.kind.empty()) kinds = kind_filter(o.kind);
    StationFinder finder(o.harmonics);
    finder.set_database_option(o.database);
    const HarmonicsIndex& index = finder.index();
    const DatabaseCatalogue* database = finder.database();
    if (!database && !o.country.empty())
        std::fprintf(stderr,
                     "ebbon: note: the tide database is not installed (scripts/install-tide-database.sh); "
                     "the harmonics file's stations have no country\n");
    Buffer out;
    // Without --near the point goes in as null, because the zeros in `point` would be a valid
    // position, 0,0. An unset `kinds` likewise leaves the choice of kinds to list_catalogue.
    write_stations(
        out, o.format,
        list_catalogue(index, database, o.text, o.near.empty() ? nullptr : point.data(), o.limit, kinds, o.country));
    emit(out);
}

}  // namespace

void setup_stations(CLI::App& app) {
    auto o = std::make_shared<StationsOptions>();
    CLI::App* stations = app.add_subcommand("stations",
                                            "List the stations of the harmonics files and the tide database.");
    stations->add_option("TEXT", o->text,
                         "part of the name (case and accents ignored), or the station id; default: every station");
    stations->add_option("--near", o->near,
                         "LAT,LON: nearest first, with the distance in km; tide stations unless --kind says otherwise");
    stations->add_option("--limit", o->limit, "at most this many stations");
    stations
        ->add_option("--kind", o->kind,
                     "reference, offset, current, tide (reference and offset) or all; default: tide with "
                     "--near, else all")
        ->check(CLI::IsMember({"reference", "offset", "current", "tide", "all"}));
    add_format_option(*stations, o->format, {Format::text, Format::json});
    stations->add_option("--country", o->country, "ISO 3166-1 code of the country (GB, FR, US, ...)");
    stations->add_option("--harmonics", o->harmonics, harmonics_help);
    stations->add_option("--stations-db", o->database, database_help);
    stations->callback([o] { run_stations(*o); });
}

}  // namespace ebbon_cli
