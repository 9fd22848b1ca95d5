// Finding the station a command names: a station file, or a station of the
// harmonics files by id or name.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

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
    Station find(const std::string& key, const std::string& units, HeightsMethod method = HeightsMethod::file,
                 std::optional<OtherRecord>* other = nullptr);

private:
    Station from_file(const std::string& path, const std::string& units, bool as_reference);
    Station from_harmonics(const std::string& key, const std::string& units, HeightsMethod method,
                           std::optional<OtherRecord>* other);

    std::string option_, dir_;
    std::optional<HarmonicsIndex> index_;
};

}  // namespace ebbon_host
