// ebbon station: a station as the station file that reproduces it, or as
// JSON, the module's inputs for a host that calls the module itself.
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/constituents.hpp"
#include "ebbon_host/json_writer.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_cli {

namespace {

// The module's inputs of a reference station, with its name and id: the
// degree and minute fields, the mean level, and the 60 amplitudes and local
// phase lags (referred to the station meridian and UTC+9) in constituent
// order, each float in the shortest text that reads back to it.
std::string station_to_json(const Station& st) {
    Buffer out;
    JsonWriter json(out);
    json.begin_object();
    json.member("id", st.id);
    json.member("name", st.name);
    json.member("units", st.units);
    json.member("datum", st.datum);
    json.member("zone", st.zone);
    json.member("lat_deg", st.lat_deg);
    json.member("lat_min", st.lat_min);
    json.member("lon_deg", st.lon_deg);
    json.member("lon_min", st.lon_min);
    json.member("mean_level", st.mean_level);
    json.key("constituents");
    json.begin_array();
    for (const Constituent& c : constituents()) json.value(c.symbol);
    json.end_array();
    json.key("amplitudes");
    json.float_array(st.amplitude, 1);
    json.key("phase_lags");
    json.float_array(st.phase_lag, 1);
    json.end_object();
    out.push_back('\n');
    return fmt::to_string(out);
}

}  // namespace

void setup_station(CLI::App& app) {
    auto o = std::make_shared<StationOptions>();
    auto format = std::make_shared<Format>(Format::text);
    CLI::App* station = app.add_subcommand(
        "station", "Print a station as a station file that reproduces it; without X, the built-in one, as a template.");
    o->naming.push_back(station->add_option("X", o->station, "a station file, or a harmonics station's id or name"));
    add_station_option(*station, *o);
    add_source_options(*station, *o);
    // text: the station file; json: the module's inputs (a reference station only).
    add_format_option(*station, *format, {Format::text, Format::json});
    // The printed file lists what is left out; no warning besides.
    station->callback([o, format] {
        const Station st = load_station(*o, Format::text, true);
        if (st.current && st.is_offset())
            throw std::runtime_error(
                fmt::format("{} is an offset current station; a station file cannot describe one", printable(st.name)));
        if (*format != Format::json) return emit(station_to_toml(st));
        if (st.is_offset())
            throw UsageError(fmt::format(
                "--format json: {} is an offset station, predicted from {} with corrections the module does not "
                "apply; give its reference station",
                st.name, st.reference->name));
        emit(station_to_json(st));
    });
}

}  // namespace ebbon_cli
