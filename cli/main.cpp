// ebbon: tide tables and tide curves for one station, from its harmonic
// constants, through the prediction module's one export.
//
// Exit status: 0 done, 1 a data problem (station file, output file), 2 a
// usage problem (unknown option, impossible date).  Every failure is one
// line on stderr and nothing on stdout.

#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.hpp"
#include "ebbon_host/lookup.hpp"
#include "ebbon_host/text.hpp"

#ifndef EBBON_VERSION
#define EBBON_VERSION "unknown"
#endif

using namespace ebbon_cli;

int main(int argc, char** argv) {
    CLI::App app{
        "Tide tables and tide curves for one station, in its own local time: a station file or any station of the "
        "harmonics files.",
        "ebbon"};
    app.set_version_flag("--version", std::string("ebbon ") + EBBON_VERSION);
    app.require_subcommand(1);
    setup_day(app);
    setup_range(app);
    setup_plot(app);
    setup_calendar(app);
    setup_station(app);
    setup_stations(app);
    setup_stats(app);
    setup_serve(app);

    // The command runs from its callback, inside the parse.
    try {
        try {
            app.parse(argc, argv);
        } catch (const CLI::Success& e) {
            // --help, --version: written as every other output is, so that a
            // failed write is reported and exits 1.
            std::ostringstream text;
            app.exit(e, text, text);
            emit(text.str());
        }
        return 0;
    } catch (const CLI::ParseError& e) {
        if (app.get_subcommands().empty() && dynamic_cast<const CLI::RequiredError*>(&e)) {
            const std::vector<std::string> rest = app.remaining();
            const std::string said = rest.empty() ? "a command is required"
                                     : rest.front().starts_with("-")
                                         ? "'" + escaped_excerpt(rest.front()) +
                                               "' is not an option; a command is required"
                                         : "'" + escaped_excerpt(rest.front()) + "' is not a command";
            std::fprintf(
                stderr, "ebbon: %s: day, range, plot, calendar, stats, station, stations or serve (see ebbon --help)\n",
                said.c_str());
        } else
            std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 2;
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
