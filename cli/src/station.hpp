// Station files: the TOML format users write, and the module's view of it.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ebbon.h"

namespace ebbon_cli {

// A station file that cannot be used.  The message names the file, and the
// line and the offending value where there is one.
struct StationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Everything the module is given about a station, in the module's own
// form: degree and minute fields, and local phase lags (referred to the
// station meridian and zone time UTC+9) in constituent order.
struct Station {
    std::string name;
    std::string units;
    float lat_deg = 0, lat_min = 0, lon_deg = 0, lon_min = 0;
    float mean_level = 0;
    std::array<float, EBBON_CONSTITUENTS> amplitude{};
    std::array<float, EBBON_CONSTITUENTS> phase_lag{};

    // The position as the module forms it: degrees + minutes / 60.
    double latitude() const { return double(lat_deg) + double(lat_min) / 60.0; }
    double longitude() const { return double(lon_deg) + double(lon_min) / 60.0; }
};

// Parses the text of a station file; `source` names it in error messages.
Station parse_station(std::string_view text, const std::string& source);

// Reads and parses a station file.
Station load_station(const std::string& path);

// The station built into the program (examples/apra-harbor.toml).
const Station& builtin_station();
const char* builtin_station_name();

// Writes a station back as a station file with local phase lags, listing all
// constituents; parsing it gives the same module inputs again.
std::string station_to_toml(const Station& station);

// The local phase lag of a constituent of species `species` whose Greenwich
// epoch G is referred to UTC, at east longitude `longitude`:
// G + species * longitude, reduced to [0, 360).
float local_phase(double greenwich, int species, double longitude);

}  // namespace ebbon_cli
