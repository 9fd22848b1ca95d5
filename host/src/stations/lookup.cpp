#include "ebbon_host/lookup.hpp"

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
    std::error_code ec;
    if (std::filesystem::exists(key, ec)) return true;
    const std::size_t slash = key.find('/');
    if (slash != std::string::npos && slash > 0 && slash + sub_suffix.size() == key.size() &&
        equal_ignoring_case(std::string_view(key).substr(slash), sub_suffix))
        return false;
    return slash != std::string::npos || key.ends_with(".toml");
}

}  // namespace

const HarmonicsIndex& StationFinder::index() {
    if (!index_) {
        const std::vector<std::string> paths = harmonics_paths(option_, dir_);
        if (paths.empty())
            throw HarmonicsError(
                "no harmonics file: install Debian's package xtide-data (apt-get install xtide-data), "
                "or name a file with --harmonics FILE or EBBON_HARMONICS");
        index_ = HarmonicsIndex::load(paths);
    }
    return *index_;
}

Station StationFinder::find(const std::string& key, const std::string& units, HeightsMethod method,
                            std::optional<OtherRecord>* other) {
    if (other) other->reset();
    if (key.empty()) return in_units(builtin_station(), units);
    return looks_like_file(key) ? from_file(key, units, false) : from_harmonics(key, units, method, other);
}

Station StationFinder::from_file(const std::string& path, const std::string& units, bool as_reference) {
    // An offset station's reference is looked up the same way, but may not
    // be an offset station itself (which also ends any chain of files).
    const ReferenceResolver resolve = [this, as_reference](const std::string& key, const std::string& u) {
        if (as_reference) throw StationError("the reference of an offset station must be a reference station");
        return looks_like_file(key) ? from_file(key, u, true) : from_harmonics(key, u, HeightsMethod::module, nullptr);
    };
    return in_units(load_station(path, resolve), units);
}

Station StationFinder::from_harmonics(const std::string& key, const std::string& units, HeightsMethod method,
                                      std::optional<OtherRecord>* other) {
    const HarmonicsIndex& idx = index();
    const HarmonicsStation* twin = nullptr;
    const std::vector<const HarmonicsStation*> found = idx.find(key, &twin);
    if (found.empty())
        throw StationError(
            fmt::format("no station file '{}', and no station of the harmonics files has that "
                        "id or name (see ebbon stations)",
                        key));
    if (found.size() > 1) {
        std::string message = fmt::format("'{}' fits {} stations; give an id or the whole name:", key, found.size());
        for (std::size_t i = 0; i < found.size() && i < 10; ++i)
            message += fmt::format("\n  {:<11} {:<9} {}", printable(HarmonicsIndex::key_of(*found[i])),
                                   kind_name(found[i]->kind), printable(found[i]->name));
        if (found.size() > 10) message += fmt::format("\n  ... and {} more", found.size() - 10);
        throw AmbiguousStation(message);
    }
    Station st = convert_station(idx, *found.front(), units, Matching::checked, method);
    if (other && twin) *other = OtherRecord{HarmonicsIndex::key_of(*twin), twin->name};
    return st;
}

}  // namespace ebbon_host
