// ebbon station: a station as the station file that reproduces it.
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_cli {

void setup_station(CLI::App& app) {
    auto o = std::make_shared<StationOptions>();
    CLI::App* station = app.add_subcommand(
        "station", "Print a station as a station file that reproduces it; without X, the built-in one, as a template.");
    o->naming.push_back(station->add_option("X", o->station, "a station file, or a harmonics station's id or name"));
    add_station_option(*station, *o);
    add_source_options(*station, *o);
    // The printed file lists what is left out; no warning besides.
    station->callback([o] {
        const Station st = load_station(*o, Format::text, true);
        if (st.current && st.is_offset())
            throw std::runtime_error(
                fmt::format("{} is an offset current station; a station file cannot describe one", printable(st.name)));
        emit(station_to_toml(st));
    });
}

}  // namespace ebbon_cli
