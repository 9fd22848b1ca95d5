/*
 * Holds what the commands share: registering options, turning the parsed text into a station, zone
 * or date, and writing to standard output. The add functions run before parsing and bind options
 * to the caller's records, which must stay alive until the callback has run. After parsing,
 * load_station comes first, since the display zone may depend on the station, and a date left out
 * depends on the zone. Notes and warnings go to stderr, so that standard output carries only the
 * command's product. Requests that cannot be met throw UsageError; a failed write throws a plain
 * runtime_error.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include <unistd.h>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/lookup.hpp"
#include "ebbon_host/text.hpp"
#include "ebbon_host/write_file.hpp"

namespace ebbon_cli {

// These constants can be used from other sources because the header declares them extern; a const
// at namespace scope would otherwise be local to this one.
const std::string station_help =
    "a station file (TOML), or a station of the harmonics file by id (9447130; 9462721/sub for the offset "
    "record of an id that also names a reference station) or of the tide database (ticon/aberdeen-abe-gbr-bodc), "
    "or by name (exact, else a unique part; case and accents ignored); default: the built-in station";
const std::string harmonics_help =
    "harmonics file (TCD); default: $EBBON_HARMONICS, else /usr/share/xtide/harmonics-*.tcd";
const std::string database_help =
    "the tide database (neaps.tcdb, or the folder it was installed in); default: $EBBON_STATIONS_DB, else "
    "$XDG_DATA_HOME/ebbon/tide-database (scripts/install-tide-database.sh)";

void add_station_option(CLI::App& command, StationOptions& o) {
    // The option is remembered so that load_station can tell an empty name given on the command
    // line from no name at all.
    o.naming.push_back(command.add_option("--station", o.station, station_help));
}

void add_source_options(CLI::App& command, StationOptions& o) {
    command.add_option("--harmonics", o.harmonics, harmonics_help);
    command.add_option("--stations-db", o.database, database_help);
    // Height and speed units are both accepted here, because the kind of station is not known
    // until it is loaded. load_station refuses the wrong kind.
    command
        .add_option("--units", o.units,
                    "heights in ft, m or cm; a current station's speeds in knots, m/s or cm/s; default: the "
                    "station's own units")
        ->check(CLI::IsMember({"ft", "m", "cm", "knots", "m/s", "cm/s"}));
    command.add_option("--datum", o.datum,
                       "heights above this datum of the station's table (MLLW, MSL, LAT, HAT, NAVD88, ...); "
                       "default: the station's chart datum");
}

void add_zone_option(CLI::App& command, StationOptions& o) {
    command.add_option("--zone", o.zone,
                       "time zone of the dates and times: an IANA name (America/New_York), UTC or +HH:MM; "
                       "default: the station's own, else UTC+9");
}

void add_method_option(CLI::App& command, StationOptions& o) {
    command
        .add_option("--method", o.method,
                    "heights of a harmonics-file station: file (the file's node factors and arguments of "
                    "each year, all its constituents) or module (the module's own, its 60 constituents); "
                    "default: file")
        ->check(CLI::IsMember({"file", "module"}));
}

// Call this after the days have been predicted, as it reports what the forecast has met so far.
// For an offset station the yearly tables are those of its reference station.
void note_file_years(const Forecast& forecast, const Station& st) {
    if (!forecast.left_file_years()) return;
    const Station& s = st.is_offset() ? *st.reference : st;
    std::fprintf(stderr,
                 "ebbon: note: the harmonics file's yearly tables cover %d to %d; the days outside them are "
                 "predicted by the module's method\n",
                 s.file_tides->first_year(), s.file_tides->last_year());
}

void add_date_option(CLI::App& command, DateOption& date, const std::string& help) {
    // DateOption::in counts uses through this pointer, which is null until this has run.
    date.option = command.add_option("--date", date.text, help);
}

void add_step_option(CLI::App& command, int& step) {
    command.add_option("--step", step, "minutes between listed heights (1 to 1440)")->check(CLI::Range(1, 1440));
}

// The names follow the order of allowed, which must not be empty: text, html and pdf give the help
// "text, html or pdf; default: text".
void add_format_option(CLI::App& command, Format& format, std::vector<Format> allowed) {
    static const std::pair<const char*, Format> names[] = {
        {"text", Format::text}, {"csv", Format::csv}, {"json", Format::json}, {"ics", Format::ics},
        {"html", Format::html}, {"pdf", Format::pdf}, {"svg", Format::svg},   {"png", Format::png}};
    std::map<std::string, Format> map;
    std::vector<std::string> listed;
    for (const Format f : allowed)
        for (const auto& [name, value] : names)
            if (value == f) {
                map.emplace(name, value);
                listed.push_back(name);
            }
    // Sets the caller's variable at once, so the default holds when the option is left out.
    format = allowed.front();
    std::string list = listed.front();
    for (std::size_t i = 1; i < listed.size(); ++i) list += (i + 1 == listed.size() ? " or " : ", ") + listed[i];
    // The names alone: the checked map by itself would also take the
    // enum's numbers (--format 2).  The transform added last runs first.
    command.add_option("--format", format, fmt::format("{}; default: {}", list, listed.front()))
        ->transform(CLI::CheckedTransformer(map).description(""))
        ->transform(CLI::IsMember(listed))
        ->type_name("TEXT");
}

// Finds the station, reports on stderr what the user should know of it, and checks that the units
// suit its kind. With quiet only the two warnings on left-out constituents are dropped; the other
// notes still appear.
Station load_station(const StationOptions& o, Format format, bool quiet) {
    // An empty name given on the command line is not the built-in station.
    for (const CLI::Option* given : o.naming)
        if (given->count() > 0 && o.station.empty())
            throw UsageError("--station: give a station file, or a station's id or name (empty gives nothing)");
    // Kept to the end of the process and never freed: freeing the index's
    // thousands of stations took longer than predicting the day.
    static auto* const finders = new std::deque<StationFinder>;
    // Each call adds a finder of its own. A deque does not move its elements when it grows at the
    // end, so references to earlier finders stay valid when several stations are loaded.
    StationFinder& finder = finders->emplace_back(o.harmonics);
    finder.set_database_option(o.database);
    std::optional<OtherRecord> other;
    // Speed units are the current forecast's; a current station is in knots.
    const bool speed = speed_unit(o.units).has_value();
    const Station st = finder.find(o.station, speed ? std::string() : o.units,
                                   o.method == "module" ? HeightsMethod::module : HeightsMethod::file, &other, o.datum);
    if (other)
        std::fprintf(stderr,
                     "ebbon: note: '%s' also fits the offset station %s (%s); the reference station is used, "
                     "give %s for the other\n",
                     escaped_excerpt(o.station).c_str(), printable(other->key).c_str(), printable(other->name).c_str(),
                     printable(other->key).c_str());
    // An offset station's constituents are its reference's, so the shares below are read from
    // there, while the licence note names the station asked for.
    const Station& s = st.is_offset() ? *st.reference : st;
    if (st.non_commercial)
        std::fprintf(stderr, "ebbon: note: %s's constants (%s) are licensed %s: not for commercial use\n",
                     printable(st.name).c_str(), printable(st.source).c_str(), printable(st.license).c_str());
    // The file's method leaves out only what no table names.
    if (!quiet && s.file_tides && s.unnamed_share > 0.05) {
        std::string names;
        for (const DroppedConstituent& d : s.unnamed) names += (names.empty() ? "" : " ") + d.name;
        std::fprintf(stderr,
                     "ebbon: warning: %.1f %% of %s's summed amplitudes are in constituents no table of the "
                     "harmonics file names, left out: %s\n",
                     100 * s.unnamed_share, printable(s.name).c_str(), names.c_str());
    }
    if (!quiet && !s.file_tides && s.dropped_share > 0.05) {
        std::string names;
        for (const DroppedConstituent& d : s.dropped) names += (names.empty() ? "" : " ") + d.name;
        std::fprintf(stderr,
                     "ebbon: warning: %.1f %% of %s's summed amplitudes are in constituents the module "
                     "does not have, left out: %s\n",
                     100 * s.dropped_share, s.name.c_str(), names.c_str());
    }
    // Empty units pass for both kinds. Otherwise a current station needs a speed unit and a tide
    // station a height unit: knots for a tide station ends here, as does ft for a current station.
    if (st.current) {
        if (!o.units.empty() && !speed)
            throw UsageError(fmt::format("--units {}: {} is a current station, its speeds are in knots, m/s or cm/s",
                                         o.units, printable(st.name)));
    } else if (speed) {
        throw UsageError(fmt::format("--units {}: {} is a tide station, its heights are in ft, m or cm", o.units,
                                     printable(st.name)));
    }
    if (format == Format::csv && !st.current && heights_method(st) == "interpolated")
        std::fprintf(stderr,
                     "ebbon: note: the heights are interpolated between the corrected high and "
                     "low waters\n");
    return st;
}

// The first zone that is not empty wins, in the order option, station, module. A zone that cannot
// be parsed becomes a usage error even when it came from the station.
Zone display_zone(const StationOptions& o, const Station& st) {
    try {
        return Zone::parse(!o.zone.empty() ? o.zone : !st.zone.empty() ? st.zone : offset_text(EBBON_ZONE_MINUTES));
    } catch (const ZoneError& e) {
        throw UsageError(e.what());
    }
}

// When given is false the text is ignored and today is taken in the display zone, so the same
// instant can yield different dates in two zones. Both paths end in the same check of the years.
CivilDate date_option(const std::string& option, const std::string& text, const Zone& zone, bool given) {
    if (!given) {
        const CivilDate today = zone.today();
        if (!within_years(today))
            throw UsageError(fmt::format("today, {} in {}, lies outside the years {} to {}; give --date",
                                         format_date(today), zone.name(), first_year, last_year));
        return today;
    }
    const auto date = parse_date(text);
    if (!date)
        throw UsageError(
            fmt::format("{}: '{}' is not a calendar date of the form YYYY-MM-DD", option, escaped_excerpt(text)));
    if (!within_years(*date))
        throw UsageError(fmt::format("{}: {} lies outside the years {} to {}", option, text, first_year, last_year));
    return *date;
}

void emit(std::string_view text) {
    // errno is read straight after the failed write, before another call can change it.
    if (!write_all(STDOUT_FILENO, text))
        throw std::runtime_error(fmt::format("cannot write to standard output: {}", std::strerror(errno)));
}

void emit(Buffer& out) {
    emit(std::string_view(out.data(), out.size()));
    // Reached only when the write succeeded; after a failure the buffer keeps its text. Emptying
    // it lets write_range use one buffer for every day without repeating output.
    out.clear();
}

}  // namespace ebbon_cli
