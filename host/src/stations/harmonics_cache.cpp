// The index of a harmonics file kept between processes (see
// harmonics_cache.hpp), and HarmonicsIndex::load_cached.
//
// An index file, in this machine's byte order:
//   "EBBONHIX", format (u32), byte-order mark 0x01020304 (u32),
//   the key: absolute path (string), device, inode, size (u64),
//     modification and change times (4 x i64: s, ns, s, ns), head hash (u64),
//   payload size (u64), payload checksum (u64, index_hash), payload.
// A string is its length (u64) and its bytes; a vector its count (u64)
// and its elements, numbers (and FileConstituent) as their bytes in one
// copy; a structure its fields in the order `fields` below gives them.
//
// Every field is written and read by the one list in `fields`, so that a
// field cannot be written without being read back.  A field added to
// HarmonicsStation or HarmonicsFileInfo goes into that list; a change of
// the layout, or of what reading a harmonics file gives (a name's
// encoding, a table's units), raises index_format, so that indexes
// written before are not trusted.  The test HarmonicsCache.* compares a
// loaded index with a freshly read one (operator== of every structure)
// and the fixture's payload checksum with the one recorded for this
// format.
#include "ebbon_host/harmonics_cache.hpp"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <type_traits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ebbon_host/write_file.hpp"

namespace ebbon_host {
namespace {

constexpr char index_magic[8] = {'E', 'B', 'B', 'O', 'N', 'H', 'I', 'X'};
constexpr std::uint32_t index_format = 5;
constexpr std::uint32_t byte_order_mark = 0x01020304;
constexpr std::size_t head_bytes = 65536;
constexpr std::size_t index_size_limit = std::size_t(1) << 30;

// ---- The fields of each structure, in the order they are stored. ----
// Not stored: HarmonicsFileInfo::path (the path the caller gave) and
// first_station, HarmonicsStation::file: the index sets them as it
// appends the part.

template <class A, class P>
requires std::same_as<std::remove_const_t<P>, OffsetPair>
void fields(A& a, P& p) {
    a(p.minutes);
    a(p.factor);
    a(p.add);
}

template <class A, class S>
requires std::same_as<std::remove_const_t<S>, HarmonicsStation>
void fields(A& a, S& s) {
    a(s.record);
    a(s.id);
    a(s.name);
    a(s.kind);
    a(s.latitude);
    a(s.longitude);
    a(s.zone);
    a(s.units);
    a(s.datum);
    a(s.agency);
    a(s.restriction);
    a(s.datum_offset);
    a(s.meridian_minutes);
    a(s.constituents);
    a(s.reference_record);
    a(s.offsets.high);
    a(s.offsets.low);
    a(s.twin_record);
    a(s.flood_direction);
    a(s.ebb_direction);
    a(s.flood_begins);
    a(s.ebb_begins);
}

template <class A, class F>
requires std::same_as<std::remove_const_t<F>, HarmonicsFileInfo>
void fields(A& a, F& f) {
    a(f.constituent_names);
    a(f.speeds);
    a(f.first_year);
    a(f.year_count);
    a(f.node_factors);
    a(f.equilibrium_arguments);
}

template <class A, class P>
requires std::same_as<std::remove_const_t<P>, HarmonicsFilePart>
void fields(A& a, P& p) {
    a(p.info);
    a(p.stations);
}

template <class A, class K>
requires std::same_as<std::remove_const_t<K>, HarmonicsFileKey>
void fields(A& a, K& k) {
    a(k.path);
    a(k.device);
    a(k.inode);
    a(k.size);
    a(k.modified_s);
    a(k.modified_ns);
    a(k.changed_s);
    a(k.changed_ns);
    a(k.head_hash);
}

// Elements of a vector stored as their bytes in one copy.
static_assert(sizeof(FileConstituent) == 12 && std::is_trivially_copyable_v<FileConstituent>);
template <class T>
constexpr bool stored_as_bytes = std::is_arithmetic_v<T> || std::is_same_v<T, FileConstituent>;

struct Writer {
    std::string out;

    void bytes(const void* p, std::size_t n) {
        if (n > 0) out.append(static_cast<const char*>(p), n);
    }
    template <class T>
    requires std::is_arithmetic_v<T>
    void operator()(const T& v) { bytes(&v, sizeof v); }
    void operator()(const StationKind& k) { (*this)(std::uint8_t(k)); }
    void operator()(const std::string& s) {
        (*this)(std::uint64_t(s.size()));
        bytes(s.data(), s.size());
    }
    template <class T>
    void operator()(const std::vector<T>& v) {
        (*this)(std::uint64_t(v.size()));
        if constexpr (stored_as_bytes<T>)
            bytes(v.data(), v.size() * sizeof(T));
        else
            for (const T& e : v) (*this)(e);
    }
    template <class T>
    requires std::is_class_v<T>
    void operator()(const T& v) { fields(*this, v); }
};

// Any fault of the bytes read.
struct Unsound {};

// What the rest of the host relies on, of one station read as record `r`
// of a file of `constituents` constituents: the record at its place, a
// position on the globe, constituent numbers within the file's table, a
// reference record (and only one) without a reference.  Checked as each
// station is read, while its bytes are at hand.
bool station_sound(const HarmonicsStation& st, std::size_t r, std::size_t constituents) {
    if (st.record < 0 || std::size_t(st.record) != r) return false;
    if (!(std::fabs(st.latitude) <= 90) || !(std::fabs(st.longitude) <= 180)) return false;
    for (const FileConstituent& c : st.constituents)
        if (c.index < 0 || std::size_t(c.index) >= constituents) return false;
    if (st.reference_record >= 0) return st.kind != StationKind::reference;
    return st.reference_record == -1 && st.kind != StationKind::offset;
}

struct Reader {
    std::string_view in;
    std::size_t at = 0;
    std::size_t constituents = 0;  // of the file info read last

    std::size_t left() const { return in.size() - at; }
    const char* take(std::size_t n) {
        if (n > left()) throw Unsound{};
        const char* p = in.data() + at;
        at += n;
        return p;
    }
    template <class T>
    requires std::is_arithmetic_v<T>
    void operator()(T& v) { std::memcpy(&v, take(sizeof v), sizeof v); }
    void operator()(StationKind& k) {
        std::uint8_t v = 0;
        (*this)(v);
        if (v > std::uint8_t(StationKind::current)) throw Unsound{};
        k = StationKind(v);
    }
    std::size_t count() {
        std::uint64_t n = 0;
        (*this)(n);
        if (n > left()) throw Unsound{};  // every element takes a byte at least
        return std::size_t(n);
    }
    void operator()(std::string& s) {
        const std::size_t n = count();
        s.assign(take(n), n);
    }
    template <class T>
    void operator()(std::vector<T>& v) {
        const std::size_t n = count();
        if constexpr (stored_as_bytes<T>) {
            if (n > left() / sizeof(T)) throw Unsound{};
            v.resize(n);
            if (n > 0) std::memcpy(v.data(), take(n * sizeof(T)), n * sizeof(T));
        } else {
            v.clear();
            v.reserve(std::min(n, left() / 8));
            for (std::size_t i = 0; i < n; ++i) {
                (*this)(v.emplace_back());
                if constexpr (std::is_same_v<T, HarmonicsStation>)
                    if (!station_sound(v.back(), i, constituents)) throw Unsound{};
            }
        }
    }
    template <class T>
    requires std::is_class_v<T>
    void operator()(T& v) {
        fields(*this, v);
        if constexpr (std::is_same_v<T, HarmonicsFileInfo>) constituents = v.constituent_names.size();
    }
};

// What the rest of the host relies on, of the part as a whole (with what
// station_sound checks of each station as it is read): the tables' sizes,
// an offset station's reference a reference record of the same file, twin
// records naming each other.
bool sound(const HarmonicsFilePart& part) {
    const std::size_t constituents = part.info.constituent_names.size();
    if (part.info.speeds.size() != constituents) return false;
    // The yearly tables: year_count values of each constituent.
    const HarmonicsFileInfo& info = part.info;
    if (info.year_count < 0 || info.year_count > 100000) return false;
    const std::size_t values = constituents * std::size_t(info.year_count);
    if (info.node_factors.size() != values || info.equilibrium_arguments.size() != values) return false;
    const std::size_t n = part.stations.size();
    for (std::size_t r = 0; r < n; ++r) {
        const HarmonicsStation& st = part.stations[r];
        if (st.reference_record >= 0) {
            if (std::size_t(st.reference_record) >= n) return false;
            if (part.stations[std::size_t(st.reference_record)].reference_record != -1) return false;
        }
        // Twins: a reference record and an offset record of one id, each
        // naming the other.
        if (st.twin_record != -1) {
            if (st.twin_record < 0 || std::size_t(st.twin_record) >= n) return false;
            const HarmonicsStation& twin = part.stations[std::size_t(st.twin_record)];
            if (twin.twin_record != st.record || twin.id != st.id ||
                (twin.reference_record >= 0) == (st.reference_record >= 0))
                return false;
        }
    }
    return true;
}

// The header of an index file up to its payload size and checksum.
struct IndexHeader {
    HarmonicsFileKey key;
    std::uint64_t payload_size = 0, payload_hash = 0;
};

std::optional<IndexHeader> read_header(Reader& r) {
    try {
        if (std::memcmp(r.take(sizeof index_magic), index_magic, sizeof index_magic) != 0) return std::nullopt;
        std::uint32_t format = 0, order = 0;
        r(format);
        r(order);
        if (format != index_format || order != byte_order_mark) return std::nullopt;
        IndexHeader h;
        r(h.key);
        r(h.payload_size);
        r(h.payload_hash);
        return h;
    } catch (const Unsound&) {
        return std::nullopt;
    }
}

int open_regular(const std::string& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
};

// The whole index file, mapped read-only, or nothing (`why` says why).
struct MappedFile {
    const char* data = nullptr;
    std::size_t size = 0;
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data) ::munmap(const_cast<char*>(data), size);
    }
    std::string_view bytes() const { return {data, size}; }
};

bool map_index_file(const std::string& file, MappedFile& mapped, std::string& why) {
    struct stat info {};
    const int fd = open_regular(file, info);
    if (fd < 0) {
        why = errno == ENOENT ? "none yet" : fmt::format("cannot read it: {}", std::strerror(errno));
        return false;
    }
    const Closer closer{fd};
    if (info.st_size <= 0 || std::uint64_t(info.st_size) > index_size_limit) {
        why = "empty or too large";
        return false;
    }
    void* p = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) {
        why = fmt::format("cannot map it: {}", std::strerror(errno));
        return false;
    }
    mapped.data = static_cast<const char*>(p);
    mapped.size = std::size_t(info.st_size);
    return true;
}

// Writes the index file through a temporary file beside it, renamed over
// it: another process reads the old index or the new one, never a part.
void write_index_file(const std::string& file, std::string_view bytes) {
    const std::filesystem::path dir = std::filesystem::path(file).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot make {}: {}", dir.string(), ec.message()));
    std::string temporary = file + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw std::runtime_error(fmt::format("cannot write in {}: {}", dir.string(), std::strerror(errno)));
    const bool written = write_all(fd, bytes);
    const int error = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int e = written ? errno : error;
        ::unlink(temporary.c_str());
        throw std::runtime_error(fmt::format("cannot write {}: {}", file, std::strerror(e)));
    }
}

// A file changed less than a second ago may change again within the same
// tick of the file system's clock, leaving its times as they were: its
// index is not written until its times are older (as git treats "racy"
// entries of its index).  A change time in the future counts as recent.
bool recently_changed(const HarmonicsFileKey& key) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t age_ns = (std::int64_t(now.tv_sec) - key.changed_s) * 1000000000 +
                                (std::int64_t(now.tv_nsec) - key.changed_ns);
    return age_ns < 1000000000;
}

enum class CacheUse { off, on, debug };

// EBBON_CACHE: "off" reads every harmonics file whole; "debug" says on
// standard error, in one line per file, whether its index was used or
// written and why not; anything else uses the cache silently.
CacheUse cache_use() {
    const char* env = std::getenv("EBBON_CACHE");
    if (!env) return CacheUse::on;
    const std::string_view v = env;
    if (v == "off") return CacheUse::off;
    if (v == "debug") return CacheUse::debug;
    return CacheUse::on;
}

}  // namespace

std::uint64_t index_hash(std::string_view bytes) {
    constexpr std::uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full;
    const auto round = [](std::uint64_t h, std::uint64_t w) { return std::rotl(h ^ (w * k2), 31) * k1; };
    std::uint64_t lane[4] = {k1, k2, k1 ^ k2, ~k1};
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // Four independent lanes of 8-byte words, so that the multiplications
    // overlap.
    for (; n >= 32; p += 32, n -= 32)
        for (int j = 0; j < 4; ++j) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * j, 8);
            lane[j] = round(lane[j], w);
        }
    std::uint64_t h = round(std::uint64_t(bytes.size()), lane[0]);
    for (int j = 1; j < 4; ++j) h = round(h, lane[j]);
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = round(h, w);
    }
    for (; n > 0; ++p, --n) h = round(h, static_cast<unsigned char>(*p));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::optional<HarmonicsFileKey> harmonics_file_key(const std::string& path) {
    struct stat info {};
    const int fd = open_regular(path, info);
    if (fd < 0) return std::nullopt;
    const Closer closer{fd};
    std::error_code ec;
    HarmonicsFileKey key;
    key.path = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) return std::nullopt;
    key.device = std::uint64_t(info.st_dev);
    key.inode = std::uint64_t(info.st_ino);
    key.size = std::uint64_t(info.st_size);
    key.modified_s = info.st_mtim.tv_sec;
    key.modified_ns = info.st_mtim.tv_nsec;
    key.changed_s = info.st_ctim.tv_sec;
    key.changed_ns = info.st_ctim.tv_nsec;
    std::string head(head_bytes, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += std::size_t(n);
    }
    head.resize(got);
    key.head_hash = index_hash(head);
    return key;
}

std::string harmonics_cache_path(const std::string& path) {
    std::filesystem::path dir;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
        dir = xdg;
    else if (home && home[0] == '/')
        dir = std::filesystem::path(home) / ".cache";
    else
        return {};
    std::string name = std::filesystem::path(path).filename().string().substr(0, 100);
    return (dir / "ebbon" / fmt::format("{}-{:016x}.index", name, index_hash(path))).string();
}

std::string index_file_bytes(const HarmonicsFileKey& key, std::string_view payload) {
    Writer w;
    w.bytes(index_magic, sizeof index_magic);
    w(index_format);
    w(byte_order_mark);
    w(key);
    w(std::uint64_t(payload.size()));
    w(index_hash(payload));
    w.out += payload;
    return std::move(w.out);
}

std::string encode_harmonics_index(const HarmonicsFileKey& key, const HarmonicsFilePart& part) {
    Writer payload;
    payload(part);
    return index_file_bytes(key, payload.out);
}

std::optional<HarmonicsFileKey> harmonics_index_key(std::string_view bytes) {
    Reader r{bytes};
    const std::optional<IndexHeader> h = read_header(r);
    if (!h) return std::nullopt;
    return h->key;
}

std::optional<HarmonicsFilePart> decode_harmonics_index(std::string_view bytes, const HarmonicsFileKey& key) {
    Reader r{bytes};
    const std::optional<IndexHeader> h = read_header(r);
    if (!h || !(h->key == key) || h->payload_size != r.left()) return std::nullopt;
    const std::string_view payload = bytes.substr(r.at);
    if (index_hash(payload) != h->payload_hash) return std::nullopt;
    try {
        Reader p{payload};
        HarmonicsFilePart part;
        p(part);
        if (p.left() != 0 || !sound(part)) return std::nullopt;
        return part;
    } catch (const Unsound&) {
        return std::nullopt;
    }
}

HarmonicsIndex HarmonicsIndex::load_cached(const std::vector<std::string>& paths) {
    const CacheUse use = cache_use();
    if (use == CacheUse::off) return load(paths);
    const auto say = [&](const std::string& file, const std::string& what) {
        if (use == CacheUse::debug) std::fprintf(stderr, "ebbon: harmonics index %s: %s\n", file.c_str(), what.c_str());
    };
    HarmonicsIndex index;
    for (const std::string& path : paths) {
        const std::optional<HarmonicsFileKey> key = harmonics_file_key(path);
        std::string file;
        std::string why = "no cache directory (neither XDG_CACHE_HOME nor HOME is set)";
        if (key) {
            try {
                file = harmonics_cache_path(key->path);
                if (!file.empty())
                    if (MappedFile mapped; map_index_file(file, mapped, why)) {
                        if (std::optional<HarmonicsFilePart> part = decode_harmonics_index(mapped.bytes(), *key)) {
                            say(file, "used");
                            part->info.path = path;
                            index.append(std::move(*part));
                            continue;
                        }
                        why = "not made from this file as it is now, or unsound";
                    }
            } catch (const std::exception& e) {
                why = e.what();
            }
        }
        HarmonicsFilePart part = read_part(path);
        if (!file.empty()) {
            // Written only when the file did not change while it was read.
            const std::optional<HarmonicsFileKey> after = harmonics_file_key(path);
            try {
                if (!after || !(*after == *key))
                    why += "; not written: the file changed while it was read";
                else if (recently_changed(*key))
                    why += "; not written: the file changed less than a second ago";
                else {
                    write_index_file(file, encode_harmonics_index(*key, part));
                    why += "; written";
                }
            } catch (const std::exception& e) {
                why += fmt::format("; not written: {}", e.what());
            }
        }
        say(file.empty() ? path : file, why);
        index.append(std::move(part));
    }
    return index;
}

}  // namespace ebbon_host
