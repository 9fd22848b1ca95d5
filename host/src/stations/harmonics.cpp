#include "ebbon_host/harmonics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <tcd.h>

#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// libtcd encodes a time offset as hours * 100 + minutes, with one sign.
int offset_minutes(int encoded) {
    const int magnitude = std::abs(encoded);
    const int minutes = magnitude / 100 * 60 + magnitude % 100;
    return encoded < 0 ? -minutes : minutes;
}

// libtcd gives a level factor of 0 for "none given", which means 1.
OffsetPair offset_pair(int time_add, float level_add, float level_multiply) {
    return {offset_minutes(time_add), level_multiply > 0 ? level_multiply : 1.0f, level_add};
}

// libtcd aborts the process on a file whose header it cannot parse, so
// the first line is checked before the library sees the file.
void check_header(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw HarmonicsError(fmt::format("{}: not a harmonics file (not a regular file)", path));
    std::ifstream in(path, std::ios::binary);
    char head[10] = {};
    in.read(head, sizeof head - 1);
    if (!in || std::string_view(head) != "[VERSION]")
        throw HarmonicsError(fmt::format("{}: not a harmonics file (TCD)", path));
}

// libtcd keeps one open file in library state; this closes it on every
// way out.
struct OpenFile {
    explicit OpenFile(const std::string& path) {
        check_header(path);
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        if (!open_tide_db(name.data())) throw HarmonicsError(fmt::format("{}: cannot read the harmonics file", path));
    }
    ~OpenFile() { close_tide_db(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

StationKind kind_of(const TIDE_RECORD& rec) {
    const std::string_view units = get_level_units(rec.level_units);
    if (units.substr(0, 5) == "knots") return StationKind::current;
    return rec.header.record_type == REFERENCE_STATION ? StationKind::reference : StationKind::offset;
}

std::string datum_name(const TIDE_RECORD& rec) {
    const std::string name = get_datum(rec.datum);
    return name == "Unknown" ? std::string() : name;
}

}  // namespace

const char* kind_name(StationKind kind) {
    switch (kind) {
        case StationKind::reference: return "reference";
        case StationKind::offset: return "offset";
        case StationKind::current: return "current";
    }
    return "";
}

HarmonicsIndex HarmonicsIndex::load(const std::vector<std::string>& paths) {
    HarmonicsIndex index;
    // A record is large (three 10,000-character text fields), so one is
    // kept on the heap and reused.
    auto rec = std::make_unique<TIDE_RECORD>();
    for (const std::string& path : paths) {
        OpenFile open(path);
        const DB_HEADER_PUBLIC header = get_tide_db_header();
        HarmonicsFileInfo info{path, index.stations_.size(), {}, {}};
        for (NV_U_INT32 c = 0; c < header.constituents; ++c) {
            info.constituent_names.emplace_back(get_constituent(NV_INT32(c)));
            info.speeds.push_back(get_speed(NV_INT32(c)));
        }
        const std::size_t file = index.files_.size();
        for (NV_U_INT32 r = 0; r < header.number_of_records; ++r) {
            if (read_tide_record(NV_INT32(r), rec.get()) != NV_INT32(r))
                throw HarmonicsError(fmt::format("{}: cannot read station record {}", path, r));
            HarmonicsStation st;
            st.file = file;
            st.record = NV_INT32(r);
            st.id = rec->station_id;
            st.name = rec->header.name;
            st.kind = kind_of(*rec);
            st.latitude = rec->header.latitude;
            st.longitude = rec->header.longitude;
            st.zone = get_tzfile(rec->header.tzfile);
            if (!st.zone.empty() && st.zone.front() == ':') st.zone.erase(0, 1);
            st.units = get_level_units(rec->level_units);
            st.datum = datum_name(*rec);
            if (rec->header.record_type == REFERENCE_STATION) {
                st.datum_offset = rec->datum_offset;
                st.meridian_minutes = offset_minutes(rec->zone_offset);
                for (NV_U_INT32 c = 0; c < header.constituents && c < MAX_CONSTITUENTS; ++c)
                    if (rec->amplitude[c] > 0) st.constituents.push_back({int(c), rec->amplitude[c], rec->epoch[c]});
            } else {
                st.reference_record = rec->header.reference_station;
                st.offsets.high = offset_pair(rec->max_time_add, rec->max_level_add, rec->max_level_multiply);
                st.offsets.low = offset_pair(rec->min_time_add, rec->min_level_add, rec->min_level_multiply);
            }
            index.stations_.push_back(std::move(st));
        }
        index.files_.push_back(std::move(info));
    }
    return index;
}

const HarmonicsStation* HarmonicsIndex::reference_of(const HarmonicsStation& station) const {
    if (station.reference_record < 0) return nullptr;
    const std::size_t at = files_[station.file].first_station + std::size_t(station.reference_record);
    return at < stations_.size() && stations_[at].file == station.file ? &stations_[at] : nullptr;
}

std::vector<const HarmonicsStation*> HarmonicsIndex::search(std::string_view text) const {
    std::vector<const HarmonicsStation*> found;
    for (const HarmonicsStation& s : stations_)
        if (equal_ignoring_case(s.id, text) || contains_ignoring_case(s.name, text)) found.push_back(&s);
    return found;
}

std::vector<const HarmonicsStation*> HarmonicsIndex::find(std::string_view key) const {
    std::vector<const HarmonicsStation*> found;
    if (key.empty()) return found;
    for (const HarmonicsStation& s : stations_)
        if (equal_ignoring_case(s.id, key)) found.push_back(&s);
    // NOAA lists some stations twice under one id, with its constants and
    // as an offset of itself ("(sub)"): the id means the one with constants.
    if (found.size() > 1) {
        std::vector<const HarmonicsStation*> reference;
        for (const HarmonicsStation* s : found)
            if (s->kind == StationKind::reference) reference.push_back(s);
        if (reference.size() == 1) return reference;
    }
    if (!found.empty()) return found;
    for (const HarmonicsStation& s : stations_)
        if (equal_ignoring_case(s.name, key)) found.push_back(&s);
    if (!found.empty()) return found;
    for (const HarmonicsStation& s : stations_)
        if (contains_ignoring_case(s.name, key)) found.push_back(&s);
    return found;
}

std::vector<StationListing> list_stations(const HarmonicsIndex& index, std::string_view text, const double* near,
                                          std::size_t limit) {
    std::vector<StationListing> list;
    for (const HarmonicsStation* s : index.search(text))
        list.push_back({s, near ? distance_km(near[0], near[1], s->latitude, s->longitude) : -1.0});
    if (near)
        std::stable_sort(list.begin(), list.end(), [](const StationListing& a, const StationListing& b) {
            return a.distance_km < b.distance_km;
        });
    if (limit > 0 && list.size() > limit) list.resize(limit);
    return list;
}

std::vector<std::string> harmonics_paths(const std::string& option, const std::string& dir) {
    if (!option.empty()) return {option};
    if (const char* env = std::getenv("EBBON_HARMONICS"); env && *env) return {env};
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("harmonics-") && name.ends_with(".tcd")) paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

double distance_km(double lat1, double lon1, double lat2, double lon2) {
    constexpr double radians = 3.141592653589793 / 180, earth_radius_km = 6371.0088;
    const double dlat = (lat2 - lat1) * radians, dlon = (lon2 - lon1) * radians;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * earth_radius_km * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace ebbon_host
