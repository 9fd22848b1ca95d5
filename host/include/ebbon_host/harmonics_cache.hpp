// The index of a harmonics file kept between processes: what reading the
// file gives (HarmonicsFilePart), in a file of the user's cache directory,
// tied to the harmonics file it was made from.  HarmonicsIndex::load_cached
// uses it; the rest is here for the tests and the fuzz harness.
//
// An index file is trusted only when all of these hold: its format
// number is this build's, its checksum fits its contents, its fields
// decode within their bounds and their tables (constituent numbers,
// reference records), and the harmonics file's absolute path, device,
// inode, size, modification and change times and the hash of its first
// 64 KiB are those it was made from.  Anything else makes the host read
// the harmonics file and write the index again.  An index is written only
// for a file whose last change is more than a second old, so that a change
// within one tick of the file system's clock cannot leave its times as
// they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ebbon_host/harmonics.hpp"

namespace ebbon_host {

// What an index is tied to: the harmonics file as it is now.
struct HarmonicsFileKey {
    std::string path;  // absolute
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
    std::uint64_t head_hash = 0;  // of the first 64 KiB (the header and the tables after it)
    friend bool operator==(const HarmonicsFileKey&, const HarmonicsFileKey&) = default;
};

// The key of the regular file at `path`; nullopt when it cannot be opened
// or is not a regular file (reading it then reports why).
std::optional<HarmonicsFileKey> harmonics_file_key(const std::string& path);

// Where the index of the harmonics file at absolute path `path` is kept:
// $XDG_CACHE_HOME/ebbon/ (an absolute XDG_CACHE_HOME), else
// $HOME/.cache/ebbon/; empty when neither is set.
std::string harmonics_cache_path(const std::string& path);

// The bytes of an index file for `part`, read from the file of `key`.
std::string encode_harmonics_index(const HarmonicsFileKey& key, const HarmonicsFilePart& part);

// An index file for `key` around the encoded `payload`, with its size and
// checksum (for the fuzz harness, which gives any bytes as a payload).
std::string index_file_bytes(const HarmonicsFileKey& key, std::string_view payload);

// The part an index file holds, when it is sound and made for `key`
// exactly; nullopt otherwise.  Trusts nothing in `bytes`.
std::optional<HarmonicsFilePart> decode_harmonics_index(std::string_view bytes, const HarmonicsFileKey& key);

// The key an index file says it was made for, when its header reads
// (for the fuzz harness, which gives each input its own key).
std::optional<HarmonicsFileKey> harmonics_index_key(std::string_view bytes);

// The checksum of index files, a 64-bit hash (not a cryptographic one).
std::uint64_t index_hash(std::string_view bytes);

}  // namespace ebbon_host
