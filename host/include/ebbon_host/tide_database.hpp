// The open tide database (the npm package @neaps/tide-database): its file
// neaps.tcdb, a FlatBuffers buffer, read and verified without Node, and
// its stations (tide and current, reference and subordinate, world-wide)
// with their constituents, datums, source and licence.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ebbon_host {

// The tide database cannot be found, read, or is not a whole, valid file.
struct TideDatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One constituent of a reference station.
struct DatabaseConstituent {
    std::string name;  // as the database spells it: "M2", "K1", "MK3", "SA"
    float amplitude;   // metres (current stations: knots)
    float phase;       // degrees: the Greenwich phase lag, referred to UTC
};

// One entry of a station's datum table: a level above the station's zero.
struct DatabaseDatum {
    std::string name;  // "MLLW", "MSL", "LAT", "HAT", "NAVD88", ...
    float value;       // metres; GT, MN, DHQ, DLQ are ranges (metres), HWI, LWI intervals (hours)
};

// A subordinate tide station's corrections against its reference.
struct DatabaseTideOffsets {
    std::string reference;     // the reference station's id
    int time_high = 0;         // minutes added to the reference's high waters
    int time_low = 0;          // minutes added to its low waters
    bool height_ratio = true;  // true: heights multiplied; false: metres added
    float height_high = 0, height_low = 0;
};

// What a current station adds: directions in degrees true, speeds in knots,
// times in minutes; an absent value is nullopt.
struct DatabaseCurrent {
    std::optional<float> flood_direction, ebb_direction, mean_flow;
    std::string tide_reference;  // the tide station whose extremes pair with it, or empty
    std::string magnitude_note;
    // Subordinate current stations: corrections against `offsets_reference`.
    std::string offsets_reference;
    std::optional<int> slack_before_flood, slack_before_ebb, flood_time, ebb_time;
    std::optional<float> flood_speed_ratio, ebb_speed_ratio;
    // Currents derived from a tide station's high and low waters.
    std::string derived_reference;
    int high_water_lag_minutes = 0, low_water_lag_minutes = 0;
};

// One station of the database, every field as UTF-8 text or numbers; a
// string the file leaves out is empty.
struct DatabaseStation {
    std::string id;                      // "noaa/9447130", "ticon/aberdeen-abe-gbr-bodc", "chs-active-pass"
    std::string name;                    // "Seattle", "Aberdeen"
    bool current = false;                // a current station (else a tide station)
    bool subordinate = false;            // predicted from offsets.reference (else its own constituents)
    double latitude = 0, longitude = 0;  // degrees, north and east positive
    std::string timezone;                // IANA zone, e.g. Europe/London
    std::string locality, region, region_code, country, country_code, continent, context;
    std::vector<std::string> aliases, cities;
    bool accepted = false;      // passes the database's quality evaluation
    int score = 0;              // its quality score, 0 to 100
    std::string chart_datum;    // the datum heights are given above, e.g. "MLLW", "LAT"; may be empty
    std::string datums_source;  // "observed", "harmonic" or empty
    std::vector<DatabaseDatum> datums;
    std::vector<DatabaseConstituent> constituents;  // empty for subordinate stations
    std::optional<DatabaseTideOffsets> offsets;     // subordinate tide stations
    std::optional<DatabaseCurrent> current_data;    // current stations
    std::string epoch_start, epoch_end;             // the constants' analysis period, YYYY-MM-DD
    std::string source_name, source_id, source_url;
    bool published_harmonics = false;
    std::string license_type;  // "public domain", "cc-by-4.0", "cc-by-nc-4.0", "MIT"
    std::string license_url, license_notes;
    bool commercial_use = false;  // false: the licence forbids commercial use
    std::string disclaimers;
    std::string attribution;  // the notice to show with the station's data

    // The value of a datum of the table, or nullopt.
    std::optional<float> datum(std::string_view name) const;
    // Mean sea level above a datum, metres (datums[MSL] - datums[name]):
    // what is added to a sum of constituents for heights above that datum.
    // nullopt when the table lacks MSL or the datum, or names no level.
    std::optional<double> msl_above(std::string_view name) const;
};

// True for the datum table's levels; false for its ranges (GT, MN, DHQ,
// DLQ) and intervals (HWI, LWI).
bool is_level_datum(std::string_view name);

// A tide database, read whole and verified once; stations are decoded
// from it on request.
class TideDatabase {
public:
    // Reads and checks the file: throws TideDatabaseError naming `path`
    // when it cannot be read or is not a complete tide database.
    static TideDatabase load(const std::string& path);
    // The same checks on bytes already in memory; `name` is used in messages.
    static TideDatabase from_bytes(std::string bytes, const std::string& name);

    const std::string& path() const { return path_; }
    const std::string& version() const { return version_; }  // the release, e.g. "0.10.20260924"
    std::size_t size() const;                                // stations, accepted or not
    DatabaseStation station(std::size_t index) const;        // in id order
    // The same with only id, name, kind, type, position, zone, region,
    // country code, acceptance, licence type and commercial use (for
    // lists and searches; no constituents, datums or notices).
    DatabaseStation summary(std::size_t index) const;
    std::optional<std::size_t> index_of(std::string_view id) const;
    std::optional<DatabaseStation> find(std::string_view id) const;
    // The station whose constituents and datums a station predicts with:
    // itself, or a subordinate tide station's reference (nullopt if missing).
    std::optional<DatabaseStation> reference_of(const DatabaseStation& station) const;
    // Every station, in id order.
    std::vector<DatabaseStation> stations() const;

private:
    std::string path_, version_;
    std::shared_ptr<const std::string> bytes_;
    std::vector<std::string> constituent_names_, datum_names_;
};

// The release of @neaps/tide-database that scripts/install-tide-database.sh
// installs.
inline constexpr const char* tide_database_release = "0.10.20260924";

// The folder the install script puts the package in by default:
// $XDG_DATA_HOME/ebbon/tide-database, or ~/.local/share/ebbon/tide-database.
// Empty when neither XDG_DATA_HOME nor HOME is set.
std::string tide_database_dir();

// The tide database file to read: `option` (--stations-db) if given, else
// the environment variable EBBON_STATIONS_DB, else the first installed one
// under tide_database_dir() and then under each folder of XDG_DATA_DIRS
// (default /usr/local/share:/usr/share) + /ebbon/tide-database.  A given
// path may name the file or a folder holding it (the folder npm installed
// into, the package's folder, or the file's own).  Empty when none is given
// or installed.
std::string tide_database_path(const std::string& option);

}  // namespace ebbon_host
