/*
 * Joins the stations of a harmonics file with those of a tide database and turns database records
 * into Stations ready for prediction. DatabaseCatalogue links the two sides when a database id is
 * "noaa/" plus the file's id and both are currents or both are not; list_catalogue uses that link
 * to show such a pair once. database_station builds a reference station through the file's
 * constituent tables, or an offset station around one, and converts units last. apply_datum then
 * moves a Station to another datum in whatever unit it has by then. The catalogue keeps pointers
 * into the harmonics index, so the index must outlive it.
 */
#include "ebbon_host/catalogue.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ebbon_host/file_method.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

constexpr std::string_view noaa_prefix = "noaa/";

// The short name of a database station's source, from its id's prefix.
std::string short_source(const DatabaseStation& s) {
    // The tests are case-sensitive and look only at the start of the id; an id with none of these
    // prefixes keeps the source name of its own record.
    if (s.id.starts_with("noaa/")) return "NOAA";
    if (s.id.starts_with("ticon/")) return "TICON-4";
    if (s.id.starts_with("chs")) return "CHS";
    if (s.id.starts_with("kartverket")) return "Kartverket";
    return s.source_name;
}

void set_database_source(Station& st, const DatabaseStation& s) {
    st.source = short_source(s);
    st.license = s.license_type;
    st.attribution = s.attribution;
    st.non_commercial = !s.commercial_use;
}

// Long names of the harmonics files' datums and their initials.
constexpr std::pair<std::string_view, std::string_view> datum_names[] = {
    {"Mean Lower Low Water", "MLLW"},
    {"Mean Low Water", "MLW"},
    {"Mean Sea Level", "MSL"},
    {"Mean Higher High Water", "MHHW"},
    {"Mean High Water", "MHW"},
    {"Lowest Astronomical Tide", "LAT"},
    {"Mean Low Water Springs", "MLWS"},
    {"Mean Lower Low Water Springs", "MLLWS"},
    {"Chart Datum", "CD"},
};

}  // namespace

// Compares whole names without regard to case, so "mean sea level" gives "MSL". A name not in the
// table comes back unchanged, so initials can be passed in again without harm.
std::string datum_initials(std::string_view name) {
    for (const auto& [long_name, initials] : datum_names)
        if (equal_ignoring_case(long_name, name)) return std::string(initials);
    return std::string(name);
}

namespace {

// Reference and offset stations count as one kind here; only current against tide tells records
// apart.
bool same_kind(const HarmonicsStation& h, const DatabaseStation& d) {
    return (h.kind == StationKind::current) == d.current;
}

}  // namespace

// Without an index no file ids are known, so file_station_of finds nothing and no database record
// is ever linked.
DatabaseCatalogue::DatabaseCatalogue(TideDatabase database, const HarmonicsIndex* index)
    : database_(std::move(database)) {
    if (!index) return;
    // The reference record of an id that also names an offset record.
    for (const HarmonicsStation& h : index->stations())
        if (!h.is_sub_twin()) file_ids_.emplace(h.id, &h);
}

const std::vector<DatabaseStation>& DatabaseCatalogue::stations() const {
    // The first call reads the summaries and fills by_file_id_ as well; later calls return the
    // kept list. file_station_of uses only file_ids_, so calling it from here does not come back
    // into this method.
    if (!stations_) {
        stations_.emplace();
        for (std::size_t i = 0; i < database_.size(); ++i)
            if (DatabaseStation s = database_.summary(i); s.accepted) stations_->push_back(std::move(s));
        // Positions are stored rather than pointers, so they refer to the finished list of
        // accepted stations, not to the database's own numbering.
        for (std::size_t i = 0; i < stations_->size(); ++i)
            if (const HarmonicsStation* h = file_station_of((*stations_)[i])) by_file_id_.emplace(h->id, i);
    }
    return *stations_;
}

std::optional<DatabaseStation> DatabaseCatalogue::find(std::string_view id) const {
    // The id is lowered before the lookup, so "NOAA/123" is asked for as "noaa/123". Records that
    // are not accepted are not filtered out here, unlike in record_for.
    std::string lower(id);
    for (char& c : lower) c = ascii_lower(c);
    return database_.find(lower);
}

std::optional<DatabaseStation> DatabaseCatalogue::record_for(const HarmonicsStation& station) const {
    // Asks the database directly, so one station can be looked up without building the whole list
    // that record_of needs.
    auto s = database_.find(std::string(noaa_prefix) + station.id);
    if (!s || !s->accepted || !same_kind(station, *s)) return std::nullopt;
    return s;
}

const DatabaseStation* DatabaseCatalogue::record_of(const HarmonicsStation& station) const {
    // This call must come before the lookup, because it is what fills by_file_id_. The pointer
    // returned points into the catalogue's own list.
    const std::vector<DatabaseStation>& all = stations();
    const auto it = by_file_id_.find(station.id);
    return it == by_file_id_.end() ? nullptr : &all[it->second];
}

// The reverse of record_of: "noaa/123" is looked up as "123". Null means the record is not
// accepted, has another prefix, has no file station, or is of the other kind.
const HarmonicsStation* DatabaseCatalogue::file_station_of(const DatabaseStation& station) const {
    if (!station.accepted || !station.id.starts_with(noaa_prefix)) return nullptr;
    const auto it = file_ids_.find(station.id.substr(noaa_prefix.size()));
    return it != file_ids_.end() && same_kind(*it->second, station) ? it->second : nullptr;
}

// The result views either the static table or the argument itself, so the caller's string must
// live as long as the result is used. Case is ignored: "lambda2" gives "LDA2".
std::string_view file_constituent_name(std::string_view name) {
    // Other spellings of the file's constituents, each of the file's speed
    // (checked to 1e-6 degrees per hour by the test
    // InstalledTideDatabase.ConstituentSpellingsAreTheFilesBySpeed).
    static constexpr std::pair<std::string_view, std::string_view> spellings[] = {
        {"LAM2", "LDA2"},   {"LAMBDA2", "LDA2"}, {"RHO", "RHO1"}, {"SGM", "SIG1"},
        {"SIGMA1", "SIG1"}, {"EP2", "EPS2"},     {"R3", "SK3"},   {"3N2", "MKS2"},
    };
    for (const auto& [other, file] : spellings)
        if (equal_ignoring_case(name, other)) return file;
    return name;
}

namespace {

Station database_reference(const HarmonicsFileInfo& tables, const DatabaseStation& s, HeightsMethod method) {
    // The station as a reference record of the file: epochs referred to
    // Greenwich (meridian 0), amplitudes in metres.
    HarmonicsStation hs;
    // No file record stands behind this station; the notes that would quote the number are cleared
    // after the conversion.
    hs.record = -1;
    hs.id = s.id;
    hs.name = s.name;
    hs.latitude = s.latitude;
    hs.longitude = s.longitude;
    hs.zone = s.timezone;
    hs.units = "meters";
    // With no chart datum, or one whose distance to mean sea level is not known, heights are given
    // above MSL with an offset of 0.
    const std::optional<double> above = s.chart_datum.empty() ? std::nullopt : s.msl_above(s.chart_datum);
    hs.datum = above ? s.chart_datum : "MSL";
    hs.datum_offset = above ? float(*above) : 0.0f;
    std::vector<DroppedConstituent> unnamed;
    double total = 0, left = 0;
    for (const DatabaseConstituent& c : s.constituents) {
        // Written as a negation so that a NaN amplitude is skipped along with zero and negative
        // ones; none of them enters the totals.
        if (!(c.amplitude > 0)) continue;
        total += c.amplitude;
        const std::string_view name = file_constituent_name(c.name);
        const auto row = std::find_if(tables.constituent_names.begin(), tables.constituent_names.end(),
                                      [&](const std::string& n) { return equal_ignoring_case(n, name); });
        if (row == tables.constituent_names.end()) {
            unnamed.push_back({c.name, c.amplitude});
            left += c.amplitude;
            continue;
        }
        // The index is the row in the file's tables, not the module's, since the conversion reads
        // speeds and names by it.
        hs.constituents.push_back({int(row - tables.constituent_names.begin()), c.amplitude, c.phase});
    }
    Station st = convert_reference_record(tables, hs, Matching::checked, method);
    // The conversion's notes speak of a file record, so they are replaced by notes on the database
    // station.
    st.notes.clear();
    st.notes.push_back(fmt::format("Station {}, {} tide station of the tide database {}: {}", s.id,
                                   s.subordinate ? "subordinate" : "reference", tide_database_release, s.name));
    st.notes.push_back(fmt::format("Heights above {}; mean sea level lies {} m above it.", hs.datum, hs.datum_offset));
    st.notes.push_back(
        fmt::format("Constituents named as in {}; by default its yearly node factors and "
                    "equilibrium arguments of {} to {}.",
                    tables.path, tables.first_year, tables.first_year + tables.year_count - 1));
    // The module's method also leaves out what no table names.
    for (const DroppedConstituent& d : unnamed) st.dropped.push_back(d);
    // The share is worked out again because the conversion never saw the unnamed constituents.
    // With a total of 2 m, 0.03 m dropped by the conversion and 0.01 m unnamed, dropped_share
    // becomes 0.02 and unnamed_share 0.005.
    double dropped = 0;
    for (const DroppedConstituent& d : st.dropped) dropped += d.amplitude;
    st.dropped_share = total > 0 ? dropped / total : 0;
    // Moved only after the loop above has copied the entries into st.dropped.
    st.unnamed = std::move(unnamed);
    st.unnamed_share = total > 0 ? left / total : 0;
    if (!st.unnamed.empty()) {
        std::string names;
        for (const DroppedConstituent& d : st.unnamed) names += " " + d.name;
        st.notes.push_back(fmt::format("Left out, named in no table of the file:{}.", names));
    }
    set_database_source(st, s);
    return st;
}

}  // namespace

Station database_station(const DatabaseCatalogue& catalogue, const HarmonicsFileInfo& tables, const DatabaseStation& s,
                         const std::string& units, HeightsMethod method) {
    if (s.current)
        throw StationError(fmt::format("{} ({}) is a current station; currents are not predicted yet", s.name, s.id));
    if (!s.subordinate) return in_units(database_reference(tables, s, method), units);
    // A subordinate station without offsets has no reference to look up and ends in the error
    // below.
    const std::optional<DatabaseStation> ref = s.offsets ? catalogue.database().find(s.offsets->reference)
                                                         : std::nullopt;
    // The reference must be a tide station with constituents of its own; chains of subordinate
    // stations are refused.
    if (!ref || ref->subordinate || ref->current || !s.offsets)
        throw StationError(
            fmt::format("{} ({}): its reference station is missing from the tide database", s.name, s.id));
    Station st;
    st.name = s.name;
    st.id = s.id;
    st.units.assign(1, 'm');  // (not = "m": GCC 12 warns of a false overlap, -Wrestrict)
    st.zone = s.timezone;
    split_degrees(s.latitude, st.lat_deg, st.lat_min);
    split_degrees(s.longitude, st.lon_deg, st.lon_min);
    // Station and reference are both still in metres here; in_units is applied once, to the
    // complete station, at the end.
    st.reference = std::make_shared<const Station>(database_reference(tables, *ref, method));
    st.reference_key = ref->id;
    // The corrected heights are above the subordinate station's own datum.
    st.datum = !s.chart_datum.empty() ? s.chart_datum : st.reference->datum;
    const DatabaseTideOffsets& o = *s.offsets;
    // A height is either a ratio or an addition. A ratio of 0.85 becomes factor 0.85 and addition
    // 0; a fixed 0.3 m becomes factor 1 and addition 0.3. A ratio of zero or less counts as 1,
    // which keeps the reference's heights.
    const auto pair = [&](int minutes, float height) {
        return o.height_ratio ? OffsetPair{minutes, height > 0 ? height : 1.0f, 0.0f}
                              : OffsetPair{minutes, 1.0f, height};
    };
    st.offsets.high = pair(o.time_high, o.height_high);
    st.offsets.low = pair(o.time_low, o.height_low);
    st.notes.push_back(fmt::format("Station {}, subordinate tide station of the tide database {}: {}", s.id,
                                   tide_database_release, s.name));
    st.notes.push_back(fmt::format("Predicted from reference station {} ({}).", ref->id, ref->name));
    set_database_source(st, s);
    return in_units(st, units);
}

FileSource file_source(const HarmonicsStation& s) {
    // Changes A to Z only and leaves other bytes alone, whatever the locale.
    const auto lower_ascii = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return text;
    };
    FileSource f;
    f.source = s.agency == "NOS" ? "NOAA" : !s.agency.empty() ? s.agency : "harmonics file";
    f.license = s.restriction.empty() ? "not stated" : lower_ascii(s.restriction);
    // Searches the lowered text, so "Non-Commercial Use Only" is found. An empty restriction has
    // become "not stated" and gives false.
    f.non_commercial = f.license.find("only") != std::string::npos ||
                       f.license.find("non-commercial") != std::string::npos ||
                       f.license.find("noncommercial") != std::string::npos;
    return f;
}

void set_file_source(Station& st, const HarmonicsStation& record, const HarmonicsIndex& index) {
    FileSource f = file_source(record);
    st.source = f.source;
    st.license = f.license;
    st.non_commercial = f.non_commercial;
    // The reference is shared and const, so it is copied, given its own record's source and put
    // back; other holders of the old one see no change.
    if (st.reference)
        if (const HarmonicsStation* ref_record = index.reference_of(record)) {
            auto ref = std::make_shared<Station>(*st.reference);
            set_file_source(*ref, *ref_record, index);
            st.reference = ref;
        }
}

// Moves the heights to the asked datum using the levels in the station's datum table. An empty
// datum leaves the station as it is, and an impossible one throws before anything is changed.
void apply_datum(Station& st, const std::string& datum, const DatabaseStation* table) {
    if (datum.empty()) return;
    // The level of the station's own datum above its zero, and the asked one's.
    std::optional<double> own, asked;
    std::vector<std::string> names;
    const std::string own_name = datum_initials(st.datum);
    if (table) {
        for (const DatabaseDatum& d : table->datums)
            if (is_level_datum(d.name)) names.push_back(d.name);
        for (const DatabaseDatum& d : table->datums)
            if (is_level_datum(d.name)) {
                if (equal_ignoring_case(d.name, own_name)) own = d.value;
                if (equal_ignoring_case(d.name, datum)) asked = d.value;
            }
    } else {
        // Without a table only the station's own datum is known: asking for it, by initials or by
        // full name, changes nothing, and any other ends in the error below.
        names.push_back(own_name);
        if (equal_ignoring_case(datum, own_name) || equal_ignoring_case(datum, st.datum)) return;
    }
    // A null table always leaves asked empty and so throws here, which is why the code further
    // down may use table without a test.
    if (!asked) {
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        if (!is_level_datum(datum))
            throw StationError(fmt::format("{} is a range or interval of the datum table, not a datum; {} has {}",
                                           datum, st.name, list.empty() ? "no other datum" : list));
        throw StationError(
            fmt::format("{} has no datum {}; it has {}", st.name, datum, list.empty() ? "no datum table" : list));
    }
    if (!own)
        throw StationError(fmt::format("{}: its heights are above {}, which its datum table lacks", st.name,
                                       st.datum.empty() ? "an unnamed datum" : st.datum));
    // With the own datum at 1.0 m and the asked one at 2.5 m above the table's zero, delta is -1.5
    // m: the same water stands 1.5 m lower above the higher datum. The factor turns that into the
    // station's unit.
    const double delta = (*own - *asked) * unit_factor("m", st.units);
    for (const DatabaseDatum& d : table->datums)
        if (equal_ignoring_case(d.name, datum)) st.datum = d.name;
    // An offset station takes the shift in its own additions; its reference stays on its own
    // datum.
    if (st.is_offset()) {
        st.offsets.high.add = static_cast<float>(double(st.offsets.high.add) + delta);
        st.offsets.low.add = static_cast<float>(double(st.offsets.low.add) + delta);
        return;
    }
    // The mean level and the file's method must move by the same delta, or the two methods would
    // give heights above different datums.
    st.mean_level = static_cast<float>(double(st.mean_level) + delta);
    if (st.file_tides)
        st.file_tides = std::make_shared<const FileTides>(
            st.file_tides->with_datum_offset(st.file_tides->datum_offset() + delta));
}

std::vector<CatalogueListing> list_catalogue(const HarmonicsIndex& index, const DatabaseCatalogue* database,
                                             std::string_view text, const double* near, std::size_t limit,
                                             std::optional<KindFilter> kinds, std::string_view country) {
    // A search near a place is limited to tide stations unless the caller names a kind.
    const KindFilter filter = kinds.value_or(near ? KindFilter::tide : KindFilter::all);
    // If folding leaves nothing of the text, every name contains it and only the other filters
    // choose.
    const std::string part = folded_name(text);
    // The country is known from the database alone, so a file station without a linked record
    // never fits a named country.
    const auto country_fits = [&](const DatabaseStation* r) {
        return country.empty() || (r && equal_ignoring_case(r->country_code, country));
    };
    std::vector<CatalogueListing> list;
    // At least one of f and r must be set. Where both are, name, place, zone and unit come from
    // the file, and country, source and license from the database.
    const auto add = [&](const HarmonicsStation* f, const DatabaseStation* r, StationKind kind) {
        CatalogueListing l;
        l.file = f;
        l.record = r;
        l.key = f ? HarmonicsIndex::key_of(*f) : r->id;
        l.name = f ? f->name : r->name;
        l.kind = kind;
        l.latitude = f ? f->latitude : r->latitude;
        l.longitude = f ? f->longitude : r->longitude;
        l.zone = f ? f->zone : r->timezone;
        l.units = f ? short_unit(f->units) : r->current ? "knots" : "m";
        if (r) {
            l.country = r->country_code;
            l.region = r->region;
            l.source = short_source(*r);
            l.license = r->license_type;
            l.non_commercial = !r->commercial_use;
        } else {
            FileSource fs = file_source(*f);
            l.source = std::move(fs.source);
            l.license = std::move(fs.license);
            l.non_commercial = fs.non_commercial;
        }
        if (near) l.distance_km = distance_km(near[0], near[1], l.latitude, l.longitude);
        list.push_back(std::move(l));
    };
    for (const HarmonicsStation& s : index.stations()) {
        const DatabaseStation* r = database ? database->record_of(s) : nullptr;
        if (!kind_fits(filter, s.kind) || !country_fits(r)) continue;
        // Ids must match whole, a name only in part. A linked station is also found by its
        // database id.
        if (equal_ignoring_case(s.id, text) ||
            (s.is_sub_twin() && equal_ignoring_case(HarmonicsIndex::key_of(s), text)) ||
            (r && equal_ignoring_case(r->id, text)) || folded_name(s.name).find(part) != std::string::npos)
            add(&s, r, s.kind);
    }
    if (database)
        for (const DatabaseStation& r : database->stations()) {
            if (database->file_station_of(r)) continue;  // listed with the file's record
            // The current flag is tested first, so a subordinate current station is listed as a
            // current.
            const StationKind kind = r.current       ? StationKind::current
                                     : r.subordinate ? StationKind::offset
                                                     : StationKind::reference;
            if (!kind_fits(filter, kind) || !country_fits(&r)) continue;
            if (equal_ignoring_case(r.id, text) || folded_name(r.name).find(part) != std::string::npos)
                add(nullptr, &r, kind);
        }
    // Stable, so at equal distance file records stay ahead of database ones. The limit is applied
    // after the sort, to keep the nearest; a limit of 0 keeps all.
    if (near)
        std::stable_sort(list.begin(), list.end(), [](const CatalogueListing& a, const CatalogueListing& b) {
            return a.distance_km < b.distance_km;
        });
    if (limit > 0 && list.size() > limit) list.resize(limit);
    return list;
}

}  // namespace ebbon_host
