/*
 * Resolves a station key to a Station in the wanted units, trying the built-in station, station
 * files, the tide database and the harmonics files in turn. The harmonics index and the database
 * catalogue are loaded on first use and then kept in the finder. The catalogue is built against
 * the index, so that a station held by both is found once and is taken from the harmonics file.
 * Database stations also need the index, because the yearly tables they are predicted with come
 * from a harmonics file. A datum is applied last, to a station already converted to its units.
 */
#include "ebbon_host/lookup.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "ebbon_host/text.hpp"

#include "ebbon_host/conversion.hpp"

namespace ebbon_host {
namespace {

// A key names a station file when one exists there, or when it reads as a
// path (a slash, or a .toml ending), so that a mistyped path is reported
// as a file that cannot be read.  ID/sub (one slash, that of its ending)
// is the key of a harmonics station.
bool looks_like_file(const std::string& key) {
    // With an error code, exists() reports a failed query as false instead of throwing, so such a
    // key is judged by its spelling alone.
    std::error_code ec;
    if (std::filesystem::exists(key, ec)) return true;
    const std::size_t slash = key.find('/');
    // The first slash must also be the one that begins the ending. In a/b/sub it stands at 1, too
    // early for the lengths to agree, so that key stays a path, as does a bare ending with no ID
    // before it.
    if (slash != std::string::npos && slash > 0 && slash + sub_suffix.size() == key.size() &&
        equal_ignoring_case(std::string_view(key).substr(slash), sub_suffix))
        return false;
    return slash != std::string::npos || key.ends_with(".toml");
}

// ID/sub, the key of a harmonics file's offset record.
bool looks_like_sub_key(const std::string& key) {
    // Needs a key that holds a slash, which find() tests before calling: the position is used in
    // arithmetic and in substr() without a test for npos.
    const std::size_t slash = key.find('/');
    return slash > 0 && slash + sub_suffix.size() == key.size() &&
           equal_ignoring_case(std::string_view(key).substr(slash), sub_suffix);
}

}  // namespace

const HarmonicsIndex& StationFinder::index() {
    // If loading throws, index_ stays empty and the next call tries again. Once loaded it is not
    // replaced here, so pointers to its stations can be held across calls.
    if (!index_) {
        const std::vector<std::string> paths = harmonics_paths(option_, dir_);
        if (paths.empty())
            throw HarmonicsError(
                "no harmonics file: install Debian's package xtide-data (apt-get install xtide-data), "
                "or name a file with --harmonics FILE or EBBON_HARMONICS");
        index_ = HarmonicsIndex::load_cached(paths);
    }
    return *index_;
}

const DatabaseCatalogue* StationFinder::database() {
    if (!database_looked_up_) {
        // A file that cannot be read is refused at each use, not once.
        const std::string path = tide_database_path(database_option_);
        if (!path.empty()) {
            // The file's stations, to know the NOAA stations both hold.
            const HarmonicsIndex* file_index = nullptr;
            // The database can be listed and searched without a harmonics file, so only that error
            // is swallowed and the catalogue gets a null index. Predicting one of its stations
            // calls index() again, and the error surfaces there.
            try {
                file_index = &index();
            } catch (const HarmonicsError&) {
            }
            database_.emplace(TideDatabase::load(path), file_index);
        } else if (!database_option_.empty()) {
            // Only a database named by option must exist. With no option and no path the result is
            // a null pointer, which callers take as no database.
            throw TideDatabaseError(fmt::format("{}: no tide database there", database_option_));
        }
        // Reached only when nothing above threw, so a failure is met again at the next call, while
        // the absence of a database is remembered.
        database_looked_up_ = true;
    }
    return database_ ? &*database_ : nullptr;
}

Station StationFinder::find(const std::string& key, const std::string& units, HeightsMethod method,
                            std::optional<OtherRecord>* other, const std::string& datum) {
    // Cleared first, so that a caller's old value does not survive the paths that never set it.
    if (other) other->reset();
    if (key.empty()) {
        Station st = in_units(builtin_station(), units);
        apply_datum(st, datum, nullptr);
        return st;
    }
    std::error_code ec;
    // An existing file wins over a database id of the same spelling. A .toml key goes this way
    // even when no such file exists, so the error is about the file.
    if (std::filesystem::exists(key, ec) || key.ends_with(".toml")) {
        Station st = from_file(key, units, false);
        apply_datum(st, datum, nullptr);
        return st;
    }
    // A database id (a slash that is not that of ID/sub).
    if (key.find('/') != std::string::npos && !looks_like_sub_key(key)) {
        if (const DatabaseCatalogue* db = database())
            if (const std::optional<DatabaseStation> s = db->find(key)) {
                // Where the harmonics file holds the same station, its record is used, together
                // with its twin.
                if (const HarmonicsStation* f = db->file_station_of(*s))
                    return from_file_record(*f, index().twin_of(*f), units, method, other, datum);
                return from_database(*s, units, method, datum);
            }
        // Only these two prefixes get the hint about installing. Another unknown key with a slash
        // falls through and is treated as a path below.
        if (!database() && (key.starts_with("noaa/") || key.starts_with("ticon/")))
            throw StationError(fmt::format(
                "'{}' is an id of the tide database, which is not installed: run scripts/install-tide-database.sh, "
                "or name it with --stations-db PATH or EBBON_STATIONS_DB",
                key));
    }
    if (looks_like_file(key)) {
        Station st = from_file(key, units, false);
        apply_datum(st, datum, nullptr);
        return st;
    }
    return from_harmonics(key, units, method, other, datum);
}

Station StationFinder::from_file(const std::string& path, const std::string& units, bool as_reference) {
    // An offset station's reference is looked up the same way, but may not
    // be an offset station itself (which also ends any chain of files).
    const ReferenceResolver resolve = [this, as_reference](const std::string& key, const std::string& u) {
        // The flag belongs to the file being loaded. find() passes false, so that file may ask for
        // a reference; the reference is loaded with true, and if it asks for one in its turn, this
        // throws.
        if (as_reference) throw StationError("the reference of an offset station must be a reference station");
        return looks_like_file(key) ? from_file(key, u, true)
                                    : from_harmonics(key, u, HeightsMethod::module, nullptr, "");
    };
    return in_units(load_station(path, resolve), units);
}

namespace {

// How well a key names a station: its id (0), its name (1: case ignored;
// 2: case and accents ignored), a part of its name (3).
int match_rank(std::string_view key, std::string_view id, std::string_view name) {
    // The result 4 means no match, and is also where both searches in from_harmonics() start their
    // best rank.
    if (equal_ignoring_case(key, id)) return 0;
    if (equal_ignoring_case(key, name)) return 1;
    const std::string k = folded_name(key), n = folded_name(name);
    if (k == n) return 2;
    return n.find(k) != std::string::npos ? 3 : 4;
}

}  // namespace

Station StationFinder::from_harmonics(const std::string& key, const std::string& units, HeightsMethod method,
                                      std::optional<OtherRecord>* other, const std::string& datum) {
    const HarmonicsIndex& idx = index();
    const HarmonicsStation* twin = nullptr;
    const std::vector<const HarmonicsStation*> found = idx.find(key, &twin);
    int file_rank = 4;
    // A key with the sub ending was matched by its ID, yet equals neither the id nor the name, so
    // it is ranked 0 directly.
    for (const HarmonicsStation* s : found)
        file_rank = std::min(file_rank, key.ends_with(sub_suffix) ? 0 : match_rank(key, s->id, s->name));
    // The database's candidates, read only when the file's are not an id or
    // a whole name.
    std::vector<const DatabaseStation*> records;
    int db_rank = 4;
    const DatabaseCatalogue* db = file_rank > 1 ? database() : nullptr;
    if (db) {
        for (const DatabaseStation& s : db->stations()) {
            // A station the harmonics file also holds would otherwise be counted on both sides and
            // make its own name ambiguous.
            if (db->file_station_of(s)) continue;
            // A better rank discards what was gathered before: ranks 3, 3, 1, 3 leave only the
            // third station. Rank 4 equals the starting value, hence the extra test that keeps
            // non-matches out.
            const int r = match_rank(key, s.id, s.name);
            if (r < db_rank) records.clear(), db_rank = r;
            if (r == db_rank && r < 4) records.push_back(&s);
        }
    }
    // Only the side with the best rank counts. Five file stations at rank 3 and one database
    // station at rank 2 give 0 + 1, so the database station is chosen; one on each side at rank 2
    // give 2, which is ambiguous.
    const int best = std::min(file_rank, db_rank);
    const std::size_t from_file_count = file_rank == best ? found.size() : 0;
    const std::size_t from_db_count = db_rank == best ? records.size() : 0;
    if (from_file_count + from_db_count == 0)
        throw StationError(fmt::format(
            "no station file '{}', and no station of the harmonics files has that id or name{} (see ebbon stations)",
            key, db ? ", nor of the tide database" : ""));
    if (from_file_count + from_db_count > 1) {
        const std::size_t n = from_file_count + from_db_count;
        std::string message = fmt::format("'{}' fits {} stations; give an id or the whole name:", key, n);
        // Both loops share this count, so at most ten are listed, file stations first: 7 and 6
        // candidates show 7 and 3, then "and 3 more".
        std::size_t listed = 0;
        for (std::size_t i = 0; i < from_file_count && listed < 10; ++i, ++listed)
            message += fmt::format("\n  {:<11} {:<9} {}", printable(HarmonicsIndex::key_of(*found[i])),
                                   kind_name(found[i]->kind), printable(found[i]->name));
        for (std::size_t i = 0; i < from_db_count && listed < 10; ++i, ++listed)
            message += fmt::format("\n  {:<11} {:<9} {}, {}", printable(records[i]->id),
                                   records[i]->current       ? "current"
                                   : records[i]->subordinate ? "offset"
                                                             : "reference",
                                   printable(records[i]->name), printable(records[i]->country_code));
        if (n > 10) message += fmt::format("\n  ... and {} more", n - 10);
        throw AmbiguousStation(message);
    }
    // A count of one here implies that db is not null, since records is filled only from it.
    if (from_db_count == 1) return from_database(*db->find(records.front()->id), units, method, datum);
    return from_file_record(*found.front(), twin, units, method, other, datum);
}

Station StationFinder::from_file_record(const HarmonicsStation& station, const HarmonicsStation* twin,
                                        const std::string& units, HeightsMethod method,
                                        std::optional<OtherRecord>* other, const std::string& datum) {
    Station st = convert_station(index(), station, units, Matching::checked, method);
    set_file_source(st, station, index());
    // Without a datum the database is not opened here, so a plain lookup does not depend on it.
    if (!datum.empty()) {
        // The database's datums where it holds the station; else the file's own.
        const DatabaseCatalogue* db = database();
        // A sub twin is looked up in the database through the record it is paired with.
        const std::optional<DatabaseStation> record =
            db ? db->record_for(station.is_sub_twin() ? *index().twin_of(station) : station) : std::nullopt;
        apply_datum(st, datum, record ? &*record : nullptr);
    }
    if (other && twin) *other = OtherRecord{HarmonicsIndex::key_of(*twin), twin->name};
    return st;
}

Station StationFinder::from_database(const DatabaseStation& station, const std::string& units, HeightsMethod method,
                                     const std::string& datum) {
    const HarmonicsIndex& idx = index();
    // The first file with yearly tables, in the index's order, serves every database station.
    const auto tables = std::find_if(idx.files().begin(), idx.files().end(),
                                     [](const HarmonicsFileInfo& f) { return f.year_count > 0; });
    if (tables == idx.files().end())
        throw HarmonicsError("the harmonics files hold no yearly tables to predict the tide database's stations with");
    // The station passed in came from database(), so the pointer is not null here.
    Station st = database_station(*database(), *tables, station, units, method);
    apply_datum(st, datum, &station);
    return st;
}

}  // namespace ebbon_host
