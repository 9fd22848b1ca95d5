// Harmonics files (the TCD format, read with libtcd): every station they
// hold, found by id or name, and the search behind `ebbon stations`.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ebbon_host/station.hpp"

namespace ebbon_host {

// No harmonics file could be found or read.
struct HarmonicsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class StationKind { reference, offset, current };
const char* kind_name(StationKind kind);  // "reference", "offset", "current"

// One constituent of a reference station as the file gives it.
struct FileConstituent {
    int index;        // the file's constituent number
    float amplitude;  // station units
    float epoch;      // degrees, referred to the station's meridian
    friend bool operator==(const FileConstituent&, const FileConstituent&) = default;
};

// The ending of the key of an offset record whose id also names a
// reference record: 9462721/sub.
inline constexpr std::string_view sub_suffix = "/sub";

// Which kinds of station a list holds: one kind, tide stations
// (reference and offset), or all.
enum class KindFilter { all, tide, reference, offset, current };
// "all", "tide", "reference", "offset" or "current"; nullopt for another.
std::optional<KindFilter> kind_filter(std::string_view name);
bool kind_fits(KindFilter filter, StationKind kind);

// The fields of one station record that the host uses.  Its text (id,
// name, zone, units, datum) is UTF-8, turned from the file's Latin-1.
struct HarmonicsStation {
    std::size_t file = 0;  // index into HarmonicsIndex::files()
    int record = 0;        // record number within that file
    std::string id;        // the station id (NOAA's: 9447130, TEC3789)
    std::string name;
    StationKind kind = StationKind::reference;
    double latitude = 0, longitude = 0;  // degrees, north and east positive
    std::string zone;                    // IANA time zone, e.g. America/Los_Angeles
    std::string units;                   // the file's level unit: feet, meters, knots
    std::string datum;                   // name of the chart datum, or empty
    std::string agency;                  // who gave the constants (the record's id context: NOS for NOAA's), or empty
    std::string restriction;             // the terms of their use (Public domain, DoD/DoD Contractors Only), or empty
    float datum_offset = 0;              // mean level above the datum, station units
    int meridian_minutes = 0;            // meridian of the epochs, minutes east of UTC
    std::vector<FileConstituent> constituents;  // reference stations: amplitudes > 0
    int reference_record = -1;                  // offset stations: the reference's record
    OffsetCorrections offsets;                  // offset stations
    // NOAA lists some stations twice under one id: with its constants, and
    // as an offset record of the same place ("... (sub)").  In each of the
    // two, the record number of the other; else -1.
    int twin_record = -1;
    // Current stations: the flood and ebb directions, degrees true
    // (no_direction when the record gives none); for offset current
    // stations, the time offsets of slack before flood and before ebb,
    // minutes (no_slack_offset when none is given: the slack then falls
    // where the corrected speeds cross zero).
    int flood_direction = no_direction, ebb_direction = no_direction;
    int flood_begins = no_slack_offset, ebb_begins = no_slack_offset;
    // An offset record whose id also names a reference record.
    bool is_sub_twin() const { return twin_record >= 0 && reference_record >= 0; }
    friend bool operator==(const HarmonicsStation&, const HarmonicsStation&) = default;
};

// A harmonics file's constituent table, with its yearly tables: for each
// constituent c and each year y of first_year .. first_year + year_count - 1,
// the node factor of the year (the file's, held for the whole year) and the
// equilibrium argument at 00:00 UTC on 1 January of it, both at
// [c * year_count + (y - first_year)].  Of no station: any station whose
// constituents are named in the table can use them.
struct HarmonicsFileInfo {
    std::string path;
    std::size_t first_station = 0;  // position of its record 0 in HarmonicsIndex::stations()
    std::vector<std::string> constituent_names;
    std::vector<double> speeds;  // degrees per hour
    int first_year = 0;
    int year_count = 0;
    std::vector<float> node_factors;           // dimensionless
    std::vector<float> equilibrium_arguments;  // degrees

    bool has_year(int year) const { return year >= first_year && year - first_year < year_count; }
    double node_factor(std::size_t constituent, int year) const {
        return node_factors[constituent * std::size_t(year_count) + std::size_t(year - first_year)];
    }
    double equilibrium_argument(std::size_t constituent, int year) const {
        return equilibrium_arguments[constituent * std::size_t(year_count) + std::size_t(year - first_year)];
    }
    friend bool operator==(const HarmonicsFileInfo&, const HarmonicsFileInfo&) = default;
};

// What one harmonics file gives an index: its constituent table and its
// stations, in record order, their twin records linked (`file` and
// `first_station` not yet set).
struct HarmonicsFilePart {
    HarmonicsFileInfo info;
    std::vector<HarmonicsStation> stations;
};

// Checks the bytes of a harmonics file before libtcd is given them: the
// header's keys and values against the format's limits, against each
// other and against the length of `bytes`, the header's CRC-32, and the
// walk of the records by their sizes to [END OF FILE].  Throws
// HarmonicsError naming `path` and the field at fault.
void check_harmonics_bytes(std::string_view bytes, const std::string& path);

// Every station of one or more harmonics files, read once.
class HarmonicsIndex {
public:
    // Reads each file in turn; throws HarmonicsError naming a file that
    // cannot be read or is not a sound harmonics file.  Each file is read
    // into memory and checked (check_harmonics_bytes); libtcd then reads
    // that copy, first in a child process, whose death is reported as an
    // error, and then in this one.
    static HarmonicsIndex load(const std::vector<std::string>& paths);

    // The same index, each file's part taken from its index in the cache
    // (harmonics_cache.hpp) when that index is sound and was made from the
    // file as it is now, else read as `load` reads it and written to the
    // cache for the next process.  A cache that cannot be read or written
    // is passed over.
    static HarmonicsIndex load_cached(const std::vector<std::string>& paths);

    // One file's part, read and checked as `load` reads each file.
    static HarmonicsFilePart read_part(const std::string& path);

    const std::vector<HarmonicsFileInfo>& files() const { return files_; }
    const std::vector<HarmonicsStation>& stations() const { return stations_; }

    // The reference station of an offset station, or nullptr.
    const HarmonicsStation* reference_of(const HarmonicsStation& station) const;

    // The record under the same id as `station` (see twin_record), or
    // nullptr.
    const HarmonicsStation* twin_of(const HarmonicsStation& station) const;

    // The key that names `station` alone: its id, or ID/sub for the offset
    // record of an id that also names a reference record.
    static std::string key_of(const HarmonicsStation& station);

    // Stations whose name contains `text` or whose id or key equals it
    // (letter case and accents ignored: Mayaguez finds Mayagüez); every
    // station for empty text.  File order.
    std::vector<const HarmonicsStation*> search(std::string_view text) const;

    // The station called `key`: ID/sub, the offset record of an id that
    // also names a reference record; else an id; else a name equal to it,
    // case ignored, else equal to it with case and accents ignored, else
    // the one name containing it so.  Where an id or a part of a name fits
    // a reference record and its offset record of the same id, the
    // reference record, and `*twin` (when given) is set to the other;
    // else it is set to nullptr.  Empty when none matches; more than one
    // when the key is ambiguous.
    std::vector<const HarmonicsStation*> find(std::string_view key, const HarmonicsStation** twin = nullptr) const;

private:
    void append(HarmonicsFilePart part);

    std::vector<HarmonicsFileInfo> files_;
    std::vector<HarmonicsStation> stations_;
};

// One line of `ebbon stations`: a station, and its distance when the list
// is ordered by distance from a point.
struct StationListing {
    const HarmonicsStation* station;
    double distance_km = -1;  // negative when no point was given
};

// The stations matching `text` (as search) of the kinds `kinds`, nearest
// to `near` first when given (latitude, longitude in degrees), at most
// `limit` of them (0: all).  Without `kinds`, tide stations when `near` is
// given (a search for the nearest station is one for tides), else all.
std::vector<StationListing> list_stations(const HarmonicsIndex& index, std::string_view text, const double* near,
                                          std::size_t limit, std::optional<KindFilter> kinds = std::nullopt);

// Where Debian's xtide-data package puts its harmonics files.
inline constexpr const char* default_harmonics_dir = "/usr/share/xtide";

// The harmonics files to read: `option` (--harmonics) if given, else the
// environment variable EBBON_HARMONICS, else every harmonics-*.tcd in
// `dir`, in name order.  Empty when none is found.
std::vector<std::string> harmonics_paths(const std::string& option, const std::string& dir = default_harmonics_dir);

// Great-circle distance between two positions in degrees, kilometres.
double distance_km(double lat1, double lon1, double lat2, double lon2);

}  // namespace ebbon_host
