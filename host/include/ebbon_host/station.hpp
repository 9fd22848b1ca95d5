// Station files: the TOML format users write, and the module's view of it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ebbon.h"

namespace ebbon_host {

class FileTides;

// A station file that cannot be used.  The message names the file, and the
// line and the offending value where there is one.
struct StationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Corrections that turn a reference station's high and low waters into an
// offset (subordinate) station's: the time to add, then height × factor +
// add.
struct OffsetPair {
    int minutes = 0;   // time to add, minutes
    float factor = 1;  // height factor
    float add = 0;     // height to add, station units
    friend bool operator==(const OffsetPair&, const OffsetPair&) = default;
};

struct OffsetCorrections {
    OffsetPair high, low;
    // One correction for high and low water alike: the whole curve moves.
    bool uniform() const { return high == low; }
    friend bool operator==(const OffsetCorrections&, const OffsetCorrections&) = default;
};

// Markers of a current station's fields that are not given.
inline constexpr int no_direction = -1;
inline constexpr int no_slack_offset = -100000;

// What makes a station a tidal current station.  Its "heights" are the
// current's speed along the flood axis in knots, flood positive and ebb
// negative; `mean_level` is the mean current.
struct CurrentInfo {
    // The harmonic sum is in knots² (a hydraulic current): the speed is
    // its signed square root plus `mean`, knots (the station's mean_level
    // and its file tides' datum offset are then 0).
    bool squared = false;
    double mean = 0;
    // Degrees true, or no_direction.
    int flood_direction = no_direction, ebb_direction = no_direction;
    // Offset current stations (offsets.high corrects maximum flood,
    // offsets.low maximum ebb): the time offsets of slack before flood and
    // before ebb, minutes, or no_slack_offset.
    int flood_begins = no_slack_offset, ebb_begins = no_slack_offset;
    bool has_flood_begins() const { return flood_begins != no_slack_offset; }
    bool has_ebb_begins() const { return ebb_begins != no_slack_offset; }
};

// A constituent of a station's source that has no place among the module's.
struct DroppedConstituent {
    std::string name;
    float amplitude;  // station units
};

// Everything the module is given about a station, in the module's own
// form: degree and minute fields, and local phase lags (referred to the
// station meridian and zone time UTC+9) in constituent order.  An offset
// station instead holds its reference station and the corrections.
struct Station {
    std::string name;
    std::string id;  // the harmonics file's station id (9447130); empty for a station file
    std::string units;
    std::string datum;  // what the heights are above (Mean Lower Low Water); may be empty
    std::string zone;   // the station's time zone (IANA name or +HH:MM); may be empty
    float lat_deg = 0, lat_min = 0, lon_deg = 0, lon_min = 0;
    float mean_level = 0;
    std::array<float, EBBON_CONSTITUENTS> amplitude{};
    std::array<float, EBBON_CONSTITUENTS> phase_lag{};

    // Offset stations: the reference station (in this station's units), how
    // a station file names it, and the corrections.
    std::shared_ptr<const Station> reference;
    std::string reference_key;
    OffsetCorrections offsets;

    // Stations converted from a harmonics file: comment lines naming the
    // source, and what the conversion left out.
    std::vector<std::string> notes;
    std::vector<DroppedConstituent> dropped;
    double dropped_share = 0;  // dropped amplitudes over all amplitudes

    // Where the constants come from and under what licence (empty for a
    // station file): "NOAA", "TICON-4"; "public domain", "cc-by-nc-4.0".
    std::string source, license, attribution;
    bool non_commercial = false;  // the licence forbids commercial use
    // Constituents that no harmonics-file table names (tide-database
    // stations): left out by either method, and their share of the
    // summed amplitudes.
    std::vector<DroppedConstituent> unnamed;
    double unnamed_share = 0;

    // A reference station of a harmonics file predicted by the file's own
    // method (ebbon_host/file_method.hpp), in this station's units; null
    // for the module's method from `amplitude` and `phase_lag` alone, which
    // also serves the years the file's tables do not cover.
    std::shared_ptr<const FileTides> file_tides;

    // A tidal current station (ebbon_host/currents.hpp); null for a tide
    // station.
    std::shared_ptr<const CurrentInfo> current;

    bool is_offset() const { return reference != nullptr; }

    // The position as the module forms it: degrees + minutes / 60.
    double latitude() const { return double(lat_deg) + double(lat_min) / 60.0; }
    double longitude() const { return double(lon_deg) + double(lon_min) / 60.0; }
};

// Finds the reference station an offset station's file names (an id, a
// name or a path), converted to the units given.
using ReferenceResolver = std::function<Station(const std::string& key, const std::string& units)>;

// Parses the text of a station file; `source` names it in error messages.
// Offset stations need `resolve`.
Station parse_station(std::string_view text, const std::string& source, const ReferenceResolver& resolve = {});

// The largest station file read, bytes.
inline constexpr long station_file_limit = 1L << 20;

// The text of a station file: a regular file of at most station_file_limit
// bytes, read whole; any read error is a StationError.
std::string read_station_file(const std::string& path);

// Reads and parses a station file.
Station load_station(const std::string& path, const ReferenceResolver& resolve = {});

// The station built into the program (examples/apra-harbor.toml).
const Station& builtin_station();
const char* builtin_station_name();

// Writes a station back as a station file with local phase lags, listing all
// constituents; parsing it gives the same module inputs again.
std::string station_to_toml(const Station& station);

// A TOML basic string of the text: quotes, backslashes and control
// characters escaped.
std::string toml_basic_string(const std::string& text);

// The factor that turns a height in unit `from` into one in unit `to`, for
// ft (feet), m (meters) and cm; throws StationError for other units.
double unit_factor(std::string_view from, std::string_view to);

// The station with amplitudes, mean level (and for an offset station, its
// reference and height corrections) in unit `to`; `to` empty or the
// station's own unit leaves it as it is.
Station in_units(const Station& station, const std::string& to);

// The short name of a length unit (feet -> ft, meters -> m), else the text.
std::string short_unit(std::string_view unit);

// Splits decimal degrees into whole degrees and minutes of the same sign,
// the module's two fields.
void split_degrees(double value, float& degrees, float& minutes);

// The local phase lag of a constituent of species `species` whose Greenwich
// epoch G is referred to UTC, at east longitude `longitude`:
// G + species * longitude, reduced to [0, 360).
float local_phase(double greenwich, int species, double longitude);

}  // namespace ebbon_host
