// The open tide database's file, neaps.tcdb: one FlatBuffers buffer
// (layout in tide_database.fbs, identifier "TCDB") whose root holds the
// release tag, the stations sorted by id, and the tables of constituent and
// datum names that the stations' constituents and datums index.
//
// The whole file is read and checked once: the FlatBuffers verifier walks
// every table, vector and string and refuses any offset or length that
// leaves the buffer (a cut or damaged file), then the ids are checked to be
// strictly increasing (the lookup by id bisects them) and every name index
// to be within its table, so that decoding a station later cannot fail.
#include "ebbon_host/tide_database.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "ebbon_host/read_file.hpp"
#include "ebbon_host/text.hpp"
#include "tide_database_generated.h"

namespace ebbon_host {
namespace {

// An absent string and an empty one both come out as "", so callers can't tell them apart.
std::string text_of(const flatbuffers::String* s) { return s ? s->str() : std::string(); }

std::vector<std::string> texts_of(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* v) {
    std::vector<std::string> out;
    if (!v) return out;
    out.reserve(v->size());
    for (const auto* s : *v) out.push_back(s->str());
    return out;
}

// The view points into the file's buffer and copies nothing, so it must not outlive those bytes.
std::string_view view_of(const flatbuffers::String* s) { return {s->c_str(), s->size()}; }

// The whole file, read once; errors say what is wrong (errno).
std::string read_whole(const std::string& path) {
    try {
        return read_regular_file(path, std::size_t(1) << 30, "tide database");
    } catch (const ReadFileFailure& e) {
        // Rethrown as the database's own error, so a caller of load() catches one type whether the
        // reading or the checking failed.
        throw TideDatabaseError(e.what());
    }
}

// Only a cast and an offset lookup, with no checks: from_bytes() must have verified the bytes
// before anything reads through this pointer.
const ebbon_tcdb::Root* root_of(const std::string& bytes) {
    return ebbon_tcdb::GetRoot(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

// A number marked missing in the buffer leaves the field of the result as constructed, so a stored
// 0 (a flood direction due north) stays distinct from no value. The offsets and derived tables are
// independent: either, both or neither may be present.
DatabaseCurrent current_of(const ebbon_tcdb::Current& c) {
    DatabaseCurrent out;
    if (!c.flood_direction_missing()) out.flood_direction = c.flood_direction();
    if (!c.ebb_direction_missing()) out.ebb_direction = c.ebb_direction();
    if (!c.mean_flow_missing()) out.mean_flow = c.mean_flow();
    out.tide_reference = text_of(c.tide_reference());
    out.magnitude_note = text_of(c.magnitude_note());
    if (const auto* o = c.offsets()) {
        out.offsets_reference = o->reference()->str();
        if (!o->slack_before_flood_missing()) out.slack_before_flood = o->slack_before_flood();
        if (!o->slack_before_ebb_missing()) out.slack_before_ebb = o->slack_before_ebb();
        if (!o->flood_time_missing()) out.flood_time = o->flood_time();
        if (!o->ebb_time_missing()) out.ebb_time = o->ebb_time();
        if (!o->flood_speed_ratio_missing()) out.flood_speed_ratio = o->flood_speed_ratio();
        if (!o->ebb_speed_ratio_missing()) out.ebb_speed_ratio = o->ebb_speed_ratio();
    }
    if (const auto* d = c.derived()) {
        out.derived_reference = d->reference()->str();
        out.high_water_lag_minutes = d->high_water_lag_minutes();
        out.low_water_lag_minutes = d->low_water_lag_minutes();
    }
    return out;
}

// The error_code overload makes an unreadable or absent path count as "not a file" instead of
// throwing, so a search can go on to its next candidate.
bool is_file(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// A file named by the user, or the database file inside a folder named.
std::string resolve_given(const std::string& given) {
    std::error_code ec;
    // Whatever is not a folder is returned as given, even if nothing exists there: opening it
    // later reports the failure, rather than another database being used silently.
    if (!std::filesystem::is_directory(given, ec)) return given;
    const std::filesystem::path dir(given);
    for (const char* inside :
         {"neaps.tcdb", "dist/generated/neaps.tcdb", "node_modules/@neaps/tide-database/dist/generated/neaps.tcdb"})
        if (is_file(dir / inside)) return (dir / inside).string();
    // No candidate exists in the folder, yet a full path is still returned, because an empty
    // result from tide_database_path() means that none was named or found.
    return (dir / "node_modules/@neaps/tide-database/dist/generated/neaps.tcdb").string();
}

}  // namespace

// The name must match exactly, case included, and the first match wins. An absent datum gives
// nullopt, never 0, which is a valid level.
std::optional<float> DatabaseStation::datum(std::string_view wanted) const {
    for (const auto& d : datums)
        if (d.name == wanted) return d.value;
    return std::nullopt;
}

// How far mean sea level lies above the named datum: with MSL 1.5 and the datum at 0.25 the result
// is 1.25, and with the datum at 2.75 it is -1.25. Nullopt if either value is absent or the name
// is not a level.
std::optional<double> DatabaseStation::msl_above(std::string_view name) const {
    if (!is_level_datum(name)) return std::nullopt;
    const auto msl = datum("MSL"), level = datum(name);
    if (!msl || !level) return std::nullopt;
    return double(*msl) - double(*level);
}

// Works by exclusion: a name not listed here, even an unknown one, counts as a level. A new datum
// that is not a height must be added to the list, or msl_above() will subtract it from MSL.
bool is_level_datum(std::string_view name) {
    constexpr std::array<std::string_view, 6> not_levels = {"GT", "MN", "DHQ", "DLQ", "HWI", "LWI"};
    return std::find(not_levels.begin(), not_levels.end(), name) == not_levels.end();
}

TideDatabase TideDatabase::load(const std::string& path) { return from_bytes(read_whole(path), path); }

TideDatabase TideDatabase::from_bytes(std::string bytes, const std::string& name) {
    // Builds the error without throwing it; each check below throws the result itself.
    const auto corrupt = [&](const std::string& what) {
        return TideDatabaseError(fmt::format("{}: not a valid tide database ({})", name, what));
    };
    // The first 4 bytes are the root offset and the next 4 the identifier, so a shorter buffer
    // must be refused before the identifier is read.
    if (bytes.size() < 8 || !flatbuffers::BufferHasIdentifier(bytes.data(), ebbon_tcdb::RootIdentifier()))
        throw corrupt(fmt::format("no \"{}\" identifier at byte 4", ebbon_tcdb::RootIdentifier()));
    // The last two arguments cap the nesting depth and the number of tables the verifier will
    // accept; a database with more tables than that would be refused as damaged.
    flatbuffers::Verifier verifier(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 64, 10000000);
    if (!ebbon_tcdb::VerifyRootBuffer(verifier))
        throw corrupt(fmt::format(
            "its {} bytes do not hold a whole FlatBuffers table of stations: truncated or damaged", bytes.size()));
    const auto* root = root_of(bytes);
    TideDatabase db;
    db.path_ = name;
    db.version_ = text_of(root->version());
    db.constituent_names_ = texts_of(root->constituent_names());
    db.datum_names_ = texts_of(root->datum_names());
    // Refusing an absent or empty list here lets size(), summary() and index_of() use stations()
    // without a null check.
    if (!root->stations() || root->stations()->size() == 0) throw corrupt("no stations");
    std::string_view last;
    bool first = true;
    for (const auto* s : *root->stations()) {
        const std::string_view id = view_of(s->id());
        // Equal ids are refused as well as descending ones. The comparison is by bytes, as in
        // index_of(), so "x/10" must come before "x/9". The first flag is needed because an empty
        // first id would otherwise compare equal to the initial empty last.
        if (!first && id <= last)
            throw corrupt(fmt::format("station ids out of order: \"{}\" after \"{}\"", printable(id), printable(last)));
        last = id;
        first = false;
        // With n names the valid indexes are 0 to n - 1. station() indexes the name tables without
        // a check and relies on this loop and the one for datums.
        if (const auto* cs = s->constituents())
            for (const auto* c : *cs)
                if (c->name() >= db.constituent_names_.size())
                    throw corrupt(fmt::format("station {}: constituent name {} of {}", printable(id), c->name(),
                                              db.constituent_names_.size()));
        if (const auto* ds = s->datums())
            for (const auto* d : *ds)
                if (d->name() >= db.datum_names_.size())
                    throw corrupt(fmt::format("station {}: datum name {} of {}", printable(id), d->name(),
                                              db.datum_names_.size()));
    }
    // Moved last, since root and the id views point into bytes until here. Copies of the database
    // share this one constant buffer.
    db.bytes_ = std::make_shared<const std::string>(std::move(bytes));
    return db;
}

// A default-constructed database has no buffer and counts as empty.
std::size_t TideDatabase::size() const { return bytes_ ? root_of(*bytes_)->stations()->size() : 0; }

// The index must be below size(), so an empty database has no valid one. Strings are copied out,
// and the result doesn't depend on the buffer's lifetime.
DatabaseStation TideDatabase::summary(std::size_t index) const {
    const auto& s = *root_of(*bytes_)->stations()->Get(flatbuffers::uoffset_t(index));
    DatabaseStation out;
    out.id = s.id()->str();
    out.name = s.name()->str();
    out.current = s.kind() == ebbon_tcdb::Kind::Current;
    out.subordinate = s.type() == ebbon_tcdb::StationType::Subordinate;
    out.latitude = s.latitude();
    out.longitude = s.longitude();
    out.timezone = text_of(s.timezone());
    out.region = text_of(s.region());
    out.country_code = s.country_code()->str();
    out.accepted = s.accepted();
    if (const auto* l = s.license()) {
        out.license_type = text_of(l->type());
        out.commercial_use = l->commercial_use();
    }
    return out;
}

DatabaseStation TideDatabase::station(std::size_t index) const {
    const auto& s = *root_of(*bytes_)->stations()->Get(flatbuffers::uoffset_t(index));
    DatabaseStation out = summary(index);  // the fields of a listing, then the rest
    out.locality = text_of(s.locality());
    out.region_code = text_of(s.region_code());
    out.country = s.country()->str();
    out.continent = text_of(s.continent());
    out.context = text_of(s.context());
    out.aliases = texts_of(s.aliases());
    out.cities = texts_of(s.cities());
    out.score = s.score();
    out.chart_datum = text_of(s.chart_datum());
    // Any other value leaves datums_source as constructed.
    switch (s.datums_source()) {
        case ebbon_tcdb::DatumsSource::Observed: out.datums_source = "observed"; break;
        case ebbon_tcdb::DatumsSource::Harmonic: out.datums_source = "harmonic"; break;
        default: break;
    }
    if (const auto* ds = s.datums())
        for (const auto* d : *ds) out.datums.push_back({datum_names_[d->name()], d->value()});
    if (const auto* cs = s.constituents()) {
        out.constituents.reserve(cs->size());
        for (const auto* c : *cs)
            out.constituents.push_back({constituent_names_[c->name()], c->amplitude(), c->phase()});
    }
    // The values are matched to the members by position, so their order must follow the struct's.
    // The flag is true for every height type other than Fixed.
    if (const auto* o = s.offsets())
        out.offsets = DatabaseTideOffsets{
            o->reference()->str(), o->time_high(),
            o->time_low(),         o->height_type() != ebbon_tcdb::HeightOffsetType::Fixed,
            o->height_high(),      o->height_low()};
    if (const auto* c = s.current()) out.current_data = current_of(*c);
    if (const auto* e = s.epoch()) {
        out.epoch_start = text_of(e->start());
        out.epoch_end = text_of(e->end());
    }
    if (const auto* src = s.source()) {
        out.source_name = text_of(src->name());
        out.source_id = text_of(src->id());
        out.source_url = text_of(src->url());
        out.published_harmonics = src->published_harmonics();
    }
    if (const auto* l = s.license()) {
        out.license_url = text_of(l->url());
        out.license_notes = text_of(l->notes());
    }
    out.disclaimers = text_of(s.disclaimers());
    out.attribution = text_of(s.attribution());
    return out;
}

// Bisects the half-open range [lo, hi), which the strict id order makes valid. Among a, c, e, g,
// looking for d: mid 2 is e, so hi = 2; mid 1 is c, so lo = 2; the range is empty and the result
// nullopt.
std::optional<std::size_t> TideDatabase::index_of(std::string_view id) const {
    if (!bytes_) return std::nullopt;
    const auto& v = *root_of(*bytes_)->stations();
    std::size_t lo = 0, hi = v.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::string_view at = view_of(v.Get(flatbuffers::uoffset_t(mid))->id());
        if (at == id) return mid;
        if (at < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

std::optional<DatabaseStation> TideDatabase::find(std::string_view id) const {
    const auto i = index_of(id);
    if (!i) return std::nullopt;
    return station(*i);
}

// A station that is not subordinate, or has no offsets, is its own reference and comes back as a
// copy. Otherwise one step is followed, and nullopt means the named reference is not in this
// database.
std::optional<DatabaseStation> TideDatabase::reference_of(const DatabaseStation& s) const {
    if (!s.subordinate || !s.offsets) return s;
    return find(s.offsets->reference);
}

// Decodes every station in full, in id order; for a listing, summary() copies far fewer fields.
std::vector<DatabaseStation> TideDatabase::stations() const {
    std::vector<DatabaseStation> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back(station(i));
    return out;
}

std::string tide_database_dir() {
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and HOME is tried next.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return (std::filesystem::path(data) / "ebbon/tide-database").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/ebbon/tide-database").string();
    return {};
}

// The option wins over EBBON_STATIONS_DB, and either ends the search even if its file is missing.
// Only without both are the user's folder and then the system folders tried, the first file found
// winning. An empty result means none was found.
std::string tide_database_path(const std::string& option) {
    if (!option.empty()) return resolve_given(option);
    if (const char* env = std::getenv("EBBON_STATIONS_DB"); env && *env) return resolve_given(env);
    constexpr const char* inside = "node_modules/@neaps/tide-database/dist/generated/neaps.tcdb";
    std::vector<std::string> dirs;
    if (auto own = tide_database_dir(); !own.empty()) dirs.push_back(own);
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string_view list = system && *system ? system : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const auto colon = list.find(':');
        // Without a colon the count is npos and substr takes the rest. For
        // "/usr/local/share:/usr/share" the colon is at 16: the first pass takes 16 characters,
        // the second starts at 17 and empties the list.
        const std::string_view dir = list.substr(0, colon);
        if (!dir.empty() && dir.front() == '/')
            dirs.push_back((std::filesystem::path(dir) / "ebbon/tide-database").string());
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    for (const auto& dir : dirs)
        if (is_file(std::filesystem::path(dir) / inside)) return (std::filesystem::path(dir) / inside).string();
    return {};
}

}  // namespace ebbon_host
