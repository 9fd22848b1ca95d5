/*
 * Builds an in-memory index of tide stations from harmonics files and answers lookups in it by id,
 * name and distance. For each file, the bytes are read and checked, copied into a memory file,
 * read once by a child process, and only then read by libtcd in this process; the resulting part
 * is appended to the index. libtcd's table getters depend on its one open database, so the code
 * that builds a part calls them while an OpenFile is alive. Record numbers count within one file,
 * and adding that file's first_station turns them into positions in stations_. Lookups return
 * pointers into stations_, which a later append can invalidate.
 */
#include "ebbon_host/harmonics.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <tcd.h>

#include "ebbon_host/read_file.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// libtcd encodes a time offset as hours * 100 + minutes, with one sign.
int offset_minutes(int encoded) {
    // Example: -130 has magnitude 130, which is 1 * 60 + 30 = 90 minutes, and the sign makes it
    // -90.
    const int magnitude = std::abs(encoded);
    const int minutes = magnitude / 100 * 60 + magnitude % 100;
    return encoded < 0 ? -minutes : minutes;
}

// libtcd gives a level factor of 0 for "none given", which means 1.
OffsetPair offset_pair(int time_add, float level_add, float level_multiply) {
    // A factor that is not above zero, negative or NaN included, becomes 1. The result holds
    // minutes, factor, then the added level, which is not the order of the parameters.
    return {offset_minutes(time_add), level_multiply > 0 ? level_multiply : 1.0f, level_add};
}

// The whole file, read once; errors say what is wrong (errno).
std::string read_whole(const std::string& path) {
    try {
        return read_regular_file(path, std::size_t(256) << 20, "harmonics file");
    } catch (const ReadFileFailure& e) {
        // Turned into HarmonicsError so that callers meet a failed read as the same exception type
        // as a malformed file.
        throw HarmonicsError(e.what());
    }
}

// The checked bytes in an anonymous memory file, sealed against change,
// for libtcd to open by a /proc/self/fd path: what libtcd reads is what
// was checked, whatever happens to the file meanwhile.
struct MemoryCopy {
    // Owned by this object: the destructor closes it, and copying is deleted so that it is not
    // closed twice.
    int fd = -1;
    std::string name;
    MemoryCopy(const std::string& bytes, const std::string& path) {
        // Without MFD_ALLOW_SEALING the kernel would refuse the seals added after the writing.
        fd = ::memfd_create("ebbon-harmonics", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0) throw HarmonicsError(fmt::format("{}: cannot hold a copy: {}", path, std::strerror(errno)));
        std::size_t put = 0;
        while (put < bytes.size()) {
            // A write may take fewer bytes than asked, so each turn goes on from what has been put
            // so far.
            const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
            if (n < 0 && errno == EINTR) continue;
            // Zero counts as failure too, so the loop cannot spin without progress.
            if (n <= 0) {
                // errno is saved first because close may change it. The descriptor is closed by
                // hand here because a constructor that throws does not run its own destructor.
                const int error = errno;
                ::close(fd);
                throw HarmonicsError(fmt::format("{}: cannot hold a copy: {}", path, std::strerror(error)));
            }
            put += std::size_t(n);
        }
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
        // The path means descriptor fd of whichever process opens it. A forked child inherits the
        // descriptor, and close-on-exec does not matter there since the child never calls exec, so
        // the same name works in both processes.
        name = fmt::format("/proc/self/fd/{}", fd);
    }
    ~MemoryCopy() { ::close(fd); }
    MemoryCopy(const MemoryCopy&) = delete;
    MemoryCopy& operator=(const MemoryCopy&) = delete;
};

// libtcd keeps one open file in library state; this closes it on every
// way out.
struct OpenFile {
    OpenFile(const std::string& name, const std::string& path) {
        // libtcd is handed a char*, so it gets a writable, zero-terminated copy of the name.
        std::vector<char> c_name(name.begin(), name.end());
        c_name.push_back('\0');
        if (!open_tide_db(c_name.data()))
            throw HarmonicsError(fmt::format("harmonics file {}: libtcd cannot open it", path));
    }
    // Runs only if the constructor finished, so a failed open is not followed by a close.
    ~OpenFile() { close_tide_db(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// Reads every record of the copy with libtcd in a child process, which
// may abort on what the checks cannot see inside a record (libtcd asserts
// on a record whose fields run past its end).  The child's death is the
// file's fault, reported without reading the file here.
void probe_in_child(const std::string& name, const std::string& path) {
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
    // and could write it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw HarmonicsError(fmt::format("{}: cannot start a process: {}", path, std::strerror(errno)));
    if (pid == 0) {
        // The child: no output (libtcd's messages would reach the user's
        // terminal), a bound on its time, and no return into the caller.
        // A fatal signal ends it as the signal's default does, whatever
        // handlers the process had (Python's faulthandler, a fuzzer's crash
        // handler, a SIGALRM handler): the parent reads the death from
        // its status.
        sigset_t fatal;
        sigemptyset(&fatal);
        // SIGALRM is in the list because the alarm below limits the time only if its default
        // action, ending the process, is in force. Unblocking is needed as well, since a forked
        // child inherits the signal mask.
        for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGALRM}) {
            std::signal(sig, SIG_DFL);
            sigaddset(&fatal, sig);
        }
        ::sigprocmask(SIG_UNBLOCK, &fatal, nullptr);
        // If /dev/null cannot be opened, the reading goes on with the inherited output.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::alarm(60);
        std::vector<char> c_name(name.begin(), name.end());
        c_name.push_back('\0');
        // Exit status 3 means the open failed and 4 that a record could not be read; the parent
        // puts the number in its message. _exit skips the exit handlers and stdio flushing that
        // belong to the parent.
        if (!open_tide_db(c_name.data())) ::_exit(3);
        const DB_HEADER_PUBLIC header = get_tide_db_header();
        // Static because the record is too large to put on the stack lightly.
        static TIDE_RECORD rec;
        // read_tide_record returns the number of the record it read, so any other value is a
        // failure.
        for (NV_U_INT32 r = 0; r < header.number_of_records; ++r)
            if (read_tide_record(NV_INT32(r), &rec) != NV_INT32(r)) ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    // A signal arriving in the parent interrupts waitpid without the child having ended, so EINTR
    // means wait again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw HarmonicsError(fmt::format("{}: cannot wait for its reading: {}", path, std::strerror(errno)));
    // Only a normal exit with status 0 accepts the file. A reading that outlasts the 60 seconds
    // shows up below as a death by SIGALRM.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const std::string how = WIFSIGNALED(status)
                                ? fmt::format("libtcd ended on it with signal {} ({})", WTERMSIG(status),
                                              strsignal(WTERMSIG(status)))
                                : fmt::format("libtcd could not read its records (status {})", WEXITSTATUS(status));
    throw HarmonicsError(fmt::format("harmonics file {}: not a valid harmonics file: {}", path, how));
}

// A string of the file (Latin-1) as UTF-8.
std::string text_of(const char* latin1) { return latin1_to_utf8(latin1); }

// The fields of a record that index the file's tables or other records,
// and the position, within what the header allows: a changed byte inside
// a record shows here when it does not end the reading.
void check_record(const TIDE_RECORD& rec, const DB_HEADER_PUBLIC& header, NV_U_INT32 r, const std::string& path) {
    // Builds the exception and leaves the throw to the caller, so that each check reads as a throw
    // statement.
    const auto fail = [&](const std::string& what) {
        return HarmonicsError(fmt::format("harmonics file {}: record {} (id '{}'): {}", path, r,
                                          printable(text_of(rec.station_id)), what));
    };
    // Accepts 0 to count - 1; with an empty table no value passes.
    const auto index_in = [&](const char* field, long long value, unsigned long long count) {
        if (value < 0 || static_cast<unsigned long long>(value) >= count)
            throw fail(fmt::format("{} = {} is not an entry of its table of {}", field, value, count));
    };
    if (rec.header.record_type != REFERENCE_STATION && rec.header.record_type != SUBORDINATE_STATION)
        throw fail(fmt::format("record type {} is neither 1 nor 2", int(rec.header.record_type)));
    // Written as negated comparisons so that NaN is refused: NaN <= 90 is false, and its negation
    // throws.
    if (!(std::fabs(rec.header.latitude) <= 90) || !(std::fabs(rec.header.longitude) <= 180))
        throw fail(fmt::format("position {}, {} is beyond ±90°, ±180°", rec.header.latitude, rec.header.longitude));
    index_in("time zone", rec.header.tzfile, header.tzfiles);
    index_in("level unit", rec.level_units, header.level_unit_types);
    if (rec.header.record_type == REFERENCE_STATION) {
        index_in("datum", rec.datum, header.datum_types);
    } else {
        // Only the range is checked here, because the record referred to may come later in the
        // file. read_part checks that it is a reference record once all have been read.
        if (rec.header.reference_station < 0 ||
            static_cast<NV_U_INT32>(rec.header.reference_station) >= header.number_of_records)
            throw fail(fmt::format("reference station record {} is not one of the file's {} records",
                                   rec.header.reference_station, header.number_of_records));
    }
}

// The units are looked at before the record type, so a current station may be either a reference
// or a subordinate record; reference_record tells which. Only the first five characters are
// compared, so "knots^2" counts as current too.
StationKind kind_of(const TIDE_RECORD& rec) {
    const std::string_view units = get_level_units(rec.level_units);
    if (units.substr(0, 5) == "knots") return StationKind::current;
    return rec.header.record_type == REFERENCE_STATION ? StationKind::reference : StationKind::offset;
}

// An empty result stands for a datum that libtcd names "Unknown".
std::string datum_name(const TIDE_RECORD& rec) {
    const std::string name = text_of(get_datum(rec.datum));
    return name == "Unknown" ? std::string() : name;
}

// Sets twin_record of the records of one file that share an id with a
// record of the other type.
void link_twins(std::vector<HarmonicsStation>& stations) {
    // The keys are views into the stations' id strings, so the vector must not grow or its ids
    // change while the map is in use.
    std::unordered_map<std::string_view, std::size_t> reference_at;  // id: record of its reference record
    // A negative reference_record marks a reference record. If several share an id, emplace keeps
    // the first.
    for (std::size_t at = 0; at < stations.size(); ++at)
        if (stations[at].reference_record < 0) reference_at.emplace(stations[at].id, at);
    for (HarmonicsStation& sub : stations) {
        if (sub.reference_record < 0) continue;
        const auto ref = reference_at.find(sub.id);
        // Pairs are one to one, and the first offset record wins. With one id at records 2
        // (reference), 5 and 9 (both offset), 2 and 5 name each other and 9 stays without a twin.
        if (ref == reference_at.end() || stations[ref->second].twin_record >= 0) continue;
        sub.twin_record = stations[ref->second].record;
        stations[ref->second].twin_record = sub.record;
    }
}

}  // namespace

const char* kind_name(StationKind kind) {
    switch (kind) {
        case StationKind::reference: return "reference";
        case StationKind::offset: return "offset";
        case StationKind::current: return "current";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

HarmonicsIndex HarmonicsIndex::load(const std::vector<std::string>& paths) {
    HarmonicsIndex index;
    // Parts are joined in the order of the paths, which is also the order of stations in search
    // results. An exception from one file abandons the whole load.
    for (const std::string& path : paths) index.append(read_part(path));
    return index;
}

void HarmonicsIndex::append(HarmonicsFilePart part) {
    // Taken before the stations are added. With 100 stations already present, this part's record 7
    // ends up at position 107.
    const std::size_t first = stations_.size();
    part.info.first_station = first;
    // files_.size() is the position this part's info gets from the push_back below, so that must
    // stay the only addition to files_ in between.
    for (HarmonicsStation& st : part.stations) st.file = files_.size();
    if (stations_.empty())
        stations_ = std::move(part.stations);
    else
        stations_.insert(stations_.end(), std::make_move_iterator(part.stations.begin()),
                         std::make_move_iterator(part.stations.end()));
    files_.push_back(std::move(part.info));
}

// The steps are ordered so that each protects the next: the byte checks come before libtcd sees
// anything, and the child's trial reading comes before libtcd is used in this process. Any failure
// throws, so a part is returned complete or not at all.
HarmonicsFilePart HarmonicsIndex::read_part(const std::string& path) {
    // A record is large (three 10,000-character text fields), so one is
    // kept on the heap.
    auto rec = std::make_unique<TIDE_RECORD>();
    {
        const std::string bytes = read_whole(path);
        check_harmonics_bytes(bytes, path);
        const MemoryCopy copy(bytes, path);
        probe_in_child(copy.name, path);
        // Declared after the copy, hence destroyed before it: the database is closed while its
        // descriptor is still open.
        OpenFile open(copy.name, path);
        const DB_HEADER_PUBLIC header = get_tide_db_header();
        HarmonicsFilePart part;
        part.info.path = path;
        HarmonicsFileInfo& info = part.info;
        info.first_year = header.start_year;
        info.year_count = int(header.number_of_years);
        for (NV_U_INT32 c = 0; c < header.constituents; ++c) {
            info.constituent_names.push_back(text_of(get_constituent(NV_INT32(c))));
            info.speeds.push_back(get_speed(NV_INT32(c)));
            // The yearly tables are flat, with all years of one constituent together: the value
            // for constituent c and year y is at c * year_count + y. With 70 years, constituent 2
            // and year 5 is at 145.
            for (NV_U_INT32 y = 0; y < header.number_of_years; ++y) {
                info.node_factors.push_back(get_node_factor(NV_INT32(c), NV_INT32(y)));
                info.equilibrium_arguments.push_back(get_equilibrium(NV_INT32(c), NV_INT32(y)));
            }
        }
        // Indexed by record number. The station's kind could not replace it, since a current
        // station may be of either record type.
        std::vector<bool> reference_type;
        for (NV_U_INT32 r = 0; r < header.number_of_records; ++r) {
            if (read_tide_record(NV_INT32(r), rec.get()) != NV_INT32(r))
                throw HarmonicsError(fmt::format("{}: cannot read station record {}", path, r));
            // Must come before the table lookups below, which use the record's time zone and level
            // unit indexes.
            check_record(*rec, header, r, path);
            reference_type.push_back(rec->header.record_type == REFERENCE_STATION);
            HarmonicsStation st;
            // Each record adds one station or throws, so a station's record number equals its
            // position in part.stations. link_twins, twin_of and reference_of depend on this.
            st.record = NV_INT32(r);
            st.id = text_of(rec->station_id);
            st.agency = text_of(rec->station_id_context);
            st.restriction = text_of(get_restriction(rec->restriction));
            st.name = text_of(rec->header.name);
            st.kind = kind_of(*rec);
            st.latitude = rec->header.latitude;
            st.longitude = rec->header.longitude;
            st.zone = text_of(get_tzfile(rec->header.tzfile));
            // Drops one leading colon, so ":America/New_York" is kept as "America/New_York".
            if (!st.zone.empty() && st.zone.front() == ':') st.zone.erase(0, 1);
            st.units = text_of(get_level_units(rec->level_units));
            st.datum = datum_name(*rec);
            // libtcd gives 361 for a direction not given.
            const auto direction = [](NV_INT32 d) { return d >= 0 && d < 360 ? int(d) : no_direction; };
            // Anything outside 0 to 359 becomes no_direction, 360 included.
            st.flood_direction = direction(rec->max_direction);
            st.ebb_direction = direction(rec->min_direction);
            if (rec->header.record_type == REFERENCE_STATION) {
                st.datum_offset = rec->datum_offset;
                st.meridian_minutes = offset_minutes(rec->zone_offset);
                // Bounded by the file's own count and by the size of the record's arrays.
                // Constituents without a positive amplitude are left out, so each entry stores its
                // number c to find its speed and yearly values.
                for (NV_U_INT32 c = 0; c < header.constituents && c < MAX_CONSTITUENTS; ++c)
                    if (rec->amplitude[c] > 0) st.constituents.push_back({int(c), rec->amplitude[c], rec->epoch[c]});
            } else {
                // A value of zero or more is what marks a station as an offset record from here
                // on; reference records leave the field at its default.
                st.reference_record = rec->header.reference_station;
                st.offsets.high = offset_pair(rec->max_time_add, rec->max_level_add, rec->max_level_multiply);
                st.offsets.low = offset_pair(rec->min_time_add, rec->min_level_add, rec->min_level_multiply);
                // The marker for "no offset" is tested before decoding, as offset_minutes would
                // turn it into an ordinary time.
                const auto slack = [](NV_INT32 t) {
                    return t == NULLSLACKOFFSET ? no_slack_offset : offset_minutes(t);
                };
                st.flood_begins = slack(rec->flood_begins);
                st.ebb_begins = slack(rec->ebb_begins);
            }
            part.stations.push_back(std::move(st));
        }
        // An offset station's reference must be a reference record.
        for (const HarmonicsStation& st : part.stations) {
            // Done after the loop because a reference may follow the stations that use it.
            // check_record has already bounded the number, so the lookup stays inside
            // reference_type.
            if (st.reference_record >= 0 && !reference_type[std::size_t(st.reference_record)])
                throw HarmonicsError(
                    fmt::format("harmonics file {}: record {} (id '{}'): its reference station, "
                                "record {}, is not a reference record",
                                path, st.record, printable(st.id), st.reference_record));
        }
        // Called once the vector is complete, since twins may stand in either order and the
        // linking holds views of the ids.
        link_twins(part.stations);
        return part;
    }
}

// The station must come from this index, because its file number selects the entry of files_.
// Returns null for a station without a twin.
const HarmonicsStation* HarmonicsIndex::twin_of(const HarmonicsStation& station) const {
    if (station.twin_record < 0) return nullptr;
    const std::size_t at = files_[station.file].first_station + std::size_t(station.twin_record);
    // The file comparison keeps a record number that runs past its own file from landing on a
    // station of the next one.
    return at < stations_.size() && stations_[at].file == station.file ? &stations_[at] : nullptr;
}

// Gives the offset record of a pair a key of its own, which find resolves through its suffix
// branch; its reference twin keeps the bare id.
std::string HarmonicsIndex::key_of(const HarmonicsStation& station) {
    return station.is_sub_twin() ? station.id + std::string(sub_suffix) : station.id;
}

// Null means that the station is itself a reference record, or that the number does not lead to a
// station of the same file.
const HarmonicsStation* HarmonicsIndex::reference_of(const HarmonicsStation& station) const {
    if (station.reference_record < 0) return nullptr;
    const std::size_t at = files_[station.file].first_station + std::size_t(station.reference_record);
    return at < stations_.size() && stations_[at].file == station.file ? &stations_[at] : nullptr;
}

// Matches an id or key whole, ignoring case, but a name by any part of its folded form. Text that
// folds to nothing matches every station, since an empty string is found in any name.
std::vector<const HarmonicsStation*> HarmonicsIndex::search(std::string_view text) const {
    std::vector<const HarmonicsStation*> found;
    const std::string part = folded_name(text);
    for (const HarmonicsStation& s : stations_)
        if (equal_ignoring_case(s.id, text) || (s.is_sub_twin() && equal_ignoring_case(key_of(s), text)) ||
            folded_name(s.name).find(part) != std::string::npos)
            found.push_back(&s);
    return found;
}

// Tries rules from strict to loose and stops at the first that matches: id with suffix, id, name,
// folded name, part of a folded name. An exact match is thus not mixed with looser ones, and a
// result of several stations means the key is ambiguous.
std::vector<const HarmonicsStation*> HarmonicsIndex::find(std::string_view key, const HarmonicsStation** twin) const {
    std::vector<const HarmonicsStation*> found;
    if (twin) *twin = nullptr;
    // Without this, an empty key would reach the substring pass and match every name.
    if (key.empty()) return found;
    // ID/sub: the offset record of an id that also names a reference record.
    const std::size_t n = key.size(), m = sub_suffix.size();
    // n > m asks for at least one character before the suffix. If no station fits, the whole key
    // goes on to the passes below, as an id or name may itself end this way.
    if (n > m && equal_ignoring_case(key.substr(n - m), sub_suffix)) {
        for (const HarmonicsStation& s : stations_)
            if (s.is_sub_twin() && equal_ignoring_case(s.id, key.substr(0, n - m))) found.push_back(&s);
        if (!found.empty()) return found;
    }
    // Where the matches are a reference record and its offset record of the
    // same id (and no other), the key means the one with constants.
    const auto reference_of_pair = [&] {
        // Comparing addresses works because both pointers point into stations_. Two stations that
        // merely share an id, for instance from different files, are not twins and are both kept.
        if (found.size() == 2 && found[0]->twin_record >= 0 && twin_of(*found[0]) == found[1]) {
            const HarmonicsStation* ref = found[0]->is_sub_twin() ? found[1] : found[0];
            if (twin) *twin = twin_of(*ref);
            found = {ref};
        }
        // Tells the caller whether anything was found, narrowed to one station or not.
        return !found.empty();
    };
    for (const HarmonicsStation& s : stations_)
        if (equal_ignoring_case(s.id, key)) found.push_back(&s);
    if (reference_of_pair()) return found;
    for (const HarmonicsStation& s : stations_)
        if (equal_ignoring_case(s.name, key)) found.push_back(&s);
    if (!found.empty()) return found;
    const std::string folded = folded_name(key);
    // Folded once here because both of the passes below need every name.
    std::vector<std::string> names;
    names.reserve(stations_.size());
    for (const HarmonicsStation& s : stations_) names.push_back(folded_name(s.name));
    for (std::size_t i = 0; i < stations_.size(); ++i)
        if (names[i] == folded) found.push_back(&stations_[i]);
    if (!found.empty()) return found;
    for (std::size_t i = 0; i < stations_.size(); ++i)
        if (names[i].find(folded) != std::string::npos) found.push_back(&stations_[i]);
    // Called for its effect on found and twin; the result is returned either way, even when empty.
    reference_of_pair();
    return found;
}

// The comparison is exact, case included; an unknown or empty name gives nullopt.
std::optional<KindFilter> kind_filter(std::string_view name) {
    static constexpr std::pair<std::string_view, KindFilter> names[] = {{"all", KindFilter::all},
                                                                        {"tide", KindFilter::tide},
                                                                        {"reference", KindFilter::reference},
                                                                        {"offset", KindFilter::offset},
                                                                        {"current", KindFilter::current}};
    for (const auto& [n, f] : names)
        if (n == name) return f;
    return std::nullopt;
}

bool kind_fits(KindFilter filter, StationKind kind) {
    switch (filter) {
        case KindFilter::all: return true;
        // Covers reference and offset stations alike.
        case KindFilter::tide: return kind != StationKind::current;
        case KindFilter::reference: return kind == StationKind::reference;
        case KindFilter::offset: return kind == StationKind::offset;
        case KindFilter::current: return kind == StationKind::current;
    }
    return false;
}

std::vector<StationListing> list_stations(const HarmonicsIndex& index, std::string_view text, const double* near,
                                          std::size_t limit, std::optional<KindFilter> kinds) {
    // An explicit filter is always kept. Without one, giving a position narrows the list to tide
    // stations, while a plain text search lists every kind.
    const KindFilter filter = kinds.value_or(near ? KindFilter::tide : KindFilter::all);
    std::vector<StationListing> list;
    // near points to two numbers, latitude then longitude, in degrees. Without it the distance is
    // -1, which marks it as not computed.
    for (const HarmonicsStation* s : index.search(text))
        if (kind_fits(filter, s->kind))
            list.push_back({s, near ? distance_km(near[0], near[1], s->latitude, s->longitude) : -1.0});
    // The sort is stable, so stations at equal distances keep the order of the index.
    if (near)
        std::stable_sort(list.begin(), list.end(), [](const StationListing& a, const StationListing& b) {
            return a.distance_km < b.distance_km;
        });
    // Cut after sorting, so the nearest stations are the ones kept. A limit of 0 means no limit.
    if (limit > 0 && list.size() > limit) list.resize(limit);
    return list;
}

// The option wins over the environment variable, and that over the directory. Each of the first
// two is returned as a single path, without looking whether it exists.
std::vector<std::string> harmonics_paths(const std::string& option, const std::string& dir) {
    if (!option.empty()) return {option};
    // A variable set to an empty string counts as not set.
    if (const char* env = std::getenv("EBBON_HARMONICS"); env && *env) return {env};
    std::vector<std::string> paths;
    std::error_code ec;
    // With the error code given, a directory that cannot be opened yields an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("harmonics-") && name.ends_with(".tcd")) paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the order of files, and so of stations, the
    // same on each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Great-circle distance by the haversine formula, in degrees and kilometres. From 0, 0 to 1, 0 the
// result is about 111.195 km. Longitudes need no wrapping: 179 and -179 differ by 358 degrees, and
// the squared sine of half of that equals the one for 2 degrees.
double distance_km(double lat1, double lon1, double lat2, double lon2) {
    constexpr double radians = 3.141592653589793 / 180, earth_radius_km = 6371.0088;
    const double dlat = (lat2 - lat1) * radians, dlon = (lon2 - lon1) * radians;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can push the root just above 1 for nearly opposite points, where asin would give
    // NaN.
    return 2 * earth_radius_km * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace ebbon_host
