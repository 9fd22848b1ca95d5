// One catalogue of the harmonics files' stations and the tide database's:
// a NOAA station of both is one entry (the file's record, predicted by
// the file's method, with the database's datums and metadata); the
// database's other stations are predicted from the file's yearly tables
// applied to their constituents by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ebbon_host/conversion.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/tide_database.hpp"

namespace ebbon_host {

// The tide database beside the harmonics files: its stations found by id
// (a bisection, nothing else decoded) or, for searches, decoded once; and
// the NOAA stations that the harmonics files also hold.
class DatabaseCatalogue {
public:
    DatabaseCatalogue(TideDatabase database, const HarmonicsIndex* index);

    const TideDatabase& database() const { return database_; }
    // The accepted stations, in id order, decoded on first use as
    // TideDatabase::summary decodes them (find() gives a whole record).
    const std::vector<DatabaseStation>& stations() const;
    // The station of an id (letter case ignored), accepted or not.
    std::optional<DatabaseStation> find(std::string_view id) const;
    // The database's record of a harmonics-file station (noaa/ID, accepted,
    // of the same kind), found by id; and the same as a pointer into
    // stations().
    std::optional<DatabaseStation> record_for(const HarmonicsStation& station) const;
    const DatabaseStation* record_of(const HarmonicsStation& station) const;
    // The harmonics-file station a database station duplicates, or nullptr.
    const HarmonicsStation* file_station_of(const DatabaseStation& station) const;

private:
    TideDatabase database_;
    std::unordered_map<std::string, const HarmonicsStation*> file_ids_;  // the file's reference and other records
    mutable std::optional<std::vector<DatabaseStation>> stations_;
    mutable std::unordered_map<std::string, std::size_t> by_file_id_;  // harmonics id -> stations_ index
};

// The file's name of a database constituent: its own, or for the database's
// other spellings the file's (LAM2 and LAMBDA2: LDA2; RHO: RHO1; SGM and
// SIGMA1: SIG1; EP2: EPS2; R3: SK3; 3N2: MKS2).
std::string_view file_constituent_name(std::string_view database_name);

// A database station in the module's form, heights in `units` (empty: metres),
// above its chart datum (else mean sea level).  Its constituents take the
// speeds and yearly tables of the constituents of the same name in
// `tables` (HeightsMethod::file), or the module's method from the
// constituents the module has; those no table names are left out and
// listed in `unnamed`.  A subordinate station carries its reference and
// its time and height corrections.  Throws StationError for a current
// station or a subordinate whose reference is missing.
Station database_station(const DatabaseCatalogue& catalogue, const HarmonicsFileInfo& tables,
                         const DatabaseStation& station, const std::string& units, HeightsMethod method);

// The source and licence of a harmonics file's station, as its record
// states them: NOAA for the records of its National Ocean Service (id
// context NOS), else the id context, else "harmonics file"; the terms of
// use in lower case ("public domain"), or "not stated"; restricted where
// the terms limit the use ("... only", "non-commercial").
struct FileSource {
    std::string source, license;
    bool non_commercial = false;
};
FileSource file_source(const HarmonicsStation& station);

// Sets the source and licence of a station converted from `record` (and
// of its reference station, for an offset station).
void set_file_source(Station& station, const HarmonicsStation& record, const HarmonicsIndex& index);

// Heights above `datum` (a name of the station's datum table, a level)
// instead of the station's datum: the mean level of a reference station,
// or the height corrections of an offset station, raised by the level of
// the station's datum above `datum`.  `table` is the database's record of
// the station (nullptr: the station has only its own datum, which `datum`
// may name as it or by its initials).  Throws StationError naming the
// datums the station has when it lacks `datum`.
void apply_datum(Station& station, const std::string& datum, const DatabaseStation* table);

// The initials of a harmonics file's datum name (Mean Lower Low Water:
// MLLW), or the name itself.
std::string datum_initials(std::string_view name);

// One line of the catalogue, its fields from the file's record and the
// database's (the database's country, region and licence where both).
struct CatalogueListing {
    const HarmonicsStation* file = nullptr;   // the harmonics file's record, or nullptr
    const DatabaseStation* record = nullptr;  // the database's record, or nullptr
    std::string key;                          // what --station takes: the file's key, else the database's id
    std::string name;
    StationKind kind = StationKind::reference;
    double latitude = 0, longitude = 0;
    std::string zone, units;
    std::string country, region;  // ISO 3166-1 code and region name; empty when unknown
    std::string source;           // NOAA, TICON-4, CHS, Kartverket
    std::string license;          // public domain, cc-by-4.0, cc-by-nc-4.0, MIT
    bool non_commercial = false;  // the licence forbids commercial use
    double distance_km = -1;      // negative when no point was given
};

// The stations of both sources matching `text` (name containing it, case
// and accents ignored, or id or key equal to it), of the kinds `kinds`
// (default: tide stations with `near`, else all) and the country `country`
// (ISO 3166-1 code, empty: any), nearest to `near` first when given, at
// most `limit` (0: all).  The file's stations first, then the database's.
// `database` may be null.
std::vector<CatalogueListing> list_catalogue(const HarmonicsIndex& index, const DatabaseCatalogue* database,
                                             std::string_view text, const double* near, std::size_t limit,
                                             std::optional<KindFilter> kinds, std::string_view country = "");

}  // namespace ebbon_host
