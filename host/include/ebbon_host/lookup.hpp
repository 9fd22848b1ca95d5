// Finding the station a command names: a station file, or a station of the
// harmonics files by id or name.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// The name fits several stations.  The message lists up to ten of them.
struct AmbiguousStation : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The other record a key fits besides the station found: the offset
// record ("... (sub)") under the id of the reference station found.
struct OtherRecord {
    std::string key;   // the key that names it: ID/sub
    std::string name;  // its name
};

class StationFinder {
public:
    // `harmonics_option` is --harmonics (empty when not given); `dir` is
    // where harmonics files are looked for without it.
    explicit StationFinder(std::string harmonics_option, std::string dir = default_harmonics_dir)
        : option_(std::move(harmonics_option)), dir_(std::move(dir)) {}

    // The harmonics files, read on first use.  Throws HarmonicsError when
    // there is none, saying which package to install.
    const HarmonicsIndex& index();

    // --stations-db (empty when not given; then EBBON_STATIONS_DB or the
    // installed database, see tide_database_path).
    void set_database_option(std::string option) {
        database_option_ = std::move(option);
        database_.reset();
        database_looked_up_ = false;
    }
    // The tide database's stations, read and verified on first use;
    // nullptr when none is given or installed.  Throws TideDatabaseError
    // for a file that cannot be read or is not a whole tide database.
    const DatabaseCatalogue* database();

    // `key` empty: the built-in station.  Else a station file at that path,
    // else a harmonics station as HarmonicsIndex::find finds it: by ID/sub,
    // by id, by its exact name (case ignored; then case and accents
    // ignored) or by the one name containing it.  Where the key fits a
    // reference station and its offset record of the same id, the
    // reference station, and `*other` (when given) names the offset
    // record; else `*other` is emptied.  Heights in `units` (empty: the
    // station's own).  Throws AmbiguousStation for several matches,
    // StationError for none, or for a current station.  A harmonics
    // station has its heights by `method`; a station file, and a
    // harmonics station it names as its reference, by the module's.
    // Heights above `datum` (empty: the station's own), as apply_datum
    // takes it, from the database's table of the station.
    Station find(const std::string& key, const std::string& units, HeightsMethod method = HeightsMethod::file,
                 std::optional<OtherRecord>* other = nullptr, const std::string& datum = "");

private:
    Station from_file(const std::string& path, const std::string& units, bool as_reference);
    Station from_harmonics(const std::string& key, const std::string& units, HeightsMethod method,
                           std::optional<OtherRecord>* other, const std::string& datum);
    Station from_file_record(const HarmonicsStation& station, const HarmonicsStation* twin, const std::string& units,
                             HeightsMethod method, std::optional<OtherRecord>* other, const std::string& datum);
    Station from_database(const DatabaseStation& station, const std::string& units, HeightsMethod method,
                          const std::string& datum);

    std::string option_, dir_, database_option_;
    std::optional<HarmonicsIndex> index_;
    std::optional<DatabaseCatalogue> database_;
    bool database_looked_up_ = false;
};

}  // namespace ebbon_host
