// The checks of a harmonics file made before libtcd reads it.  libtcd
// trusts the file: its header's counts size its allocations and its
// copies, and a cut record ends the process in an assertion.  So the
// whole file is read here first and every count, width and size libtcd
// would use is checked against the format's limits, against each other
// and against the file's length; then the records are walked by their
// sizes, which must end exactly at [END OF FILE].
//
// The layout (TCD version 2): an ASCII header of "[KEY] = value" lines up
// to "[END OF ASCII HEADER DATA]", padded with zeros to [HEADER SIZE]
// bytes; the CRC-32 of those bytes, 4 bytes big-endian; the string
// tables (level units and direction units [..TYPES] entries each; the
// restrictions, time zones, countries, datums and legaleses 2^[..BITS]
// entries each, room for entries to be added; the constituents'
// names [CONSTITUENTS] entries), each entry [..SIZE] bytes; the bit-packed
// speeds, equilibrium arguments and node factors, each table padded to a
// whole byte; then the records, each beginning with its size in bytes
// ([RECORD SIZE BITS]) and its type ([RECORD TYPE BITS]: 1 or 2).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// A string from the file for a message: escaped (printable), at most
// about 60 bytes.
std::string shown(std::string_view text) {
    std::string p = printable(text);
    if (p.size() <= 60) return p;
    std::size_t cut = 60;
    while (cut > 0 && (static_cast<unsigned char>(p[cut]) & 0xC0) == 0x80) --cut;
    return p.substr(0, cut) + "...";
}

constexpr std::string_view end_marker = "[END OF ASCII HEADER DATA]";

// The keys of a version 2 header, every one required.
constexpr std::array<std::string_view, 64> header_keys = {
    "VERSION",
    "MAJOR REV",
    "MINOR REV",
    "LAST MODIFIED",
    "HEADER SIZE",
    "NUMBER OF RECORDS",
    "START YEAR",
    "NUMBER OF YEARS",
    "SPEED BITS",
    "SPEED SCALE",
    "SPEED OFFSET",
    "EQUILIBRIUM BITS",
    "EQUILIBRIUM SCALE",
    "EQUILIBRIUM OFFSET",
    "NODE BITS",
    "NODE SCALE",
    "NODE OFFSET",
    "AMPLITUDE BITS",
    "AMPLITUDE SCALE",
    "EPOCH BITS",
    "EPOCH SCALE",
    "RECORD TYPE BITS",
    "LATITUDE BITS",
    "LATITUDE SCALE",
    "LONGITUDE BITS",
    "LONGITUDE SCALE",
    "RECORD SIZE BITS",
    "STATION BITS",
    "DATUM OFFSET BITS",
    "DATUM OFFSET SCALE",
    "DATE BITS",
    "MONTHS ON STATION BITS",
    "CONFIDENCE VALUE BITS",
    "TIME BITS",
    "LEVEL ADD BITS",
    "LEVEL ADD SCALE",
    "LEVEL MULTIPLY BITS",
    "LEVEL MULTIPLY SCALE",
    "DIRECTION BITS",
    "LEVEL UNIT BITS",
    "LEVEL UNIT TYPES",
    "LEVEL UNIT SIZE",
    "DIRECTION UNIT BITS",
    "DIRECTION UNIT TYPES",
    "DIRECTION UNIT SIZE",
    "RESTRICTION BITS",
    "RESTRICTION TYPES",
    "RESTRICTION SIZE",
    "DATUM BITS",
    "DATUM TYPES",
    "DATUM SIZE",
    "LEGALESE BITS",
    "LEGALESE TYPES",
    "LEGALESE SIZE",
    "CONSTITUENT BITS",
    "CONSTITUENTS",
    "CONSTITUENT SIZE",
    "TZFILE BITS",
    "TZFILES",
    "TZFILE SIZE",
    "COUNTRY BITS",
    "COUNTRIES",
    "COUNTRY SIZE",
    "END OF FILE",
};

// libtcd copies a header line and each table entry into buffers of this
// many bytes.
constexpr std::size_t line_limit = 90;

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Bits [start, start + count) of `bytes`, most significant bit first.
std::uint64_t bits_at(std::string_view bytes, std::uint64_t start, unsigned count) {
    std::uint64_t value = 0;
    for (unsigned k = 0; k < count; ++k) {
        const std::uint64_t bit = start + k;
        value = (value << 1) | ((static_cast<unsigned char>(bytes[bit >> 3]) >> (7 - (bit & 7))) & 1u);
    }
    return value;
}

class Checker {
public:
    Checker(std::string_view bytes, const std::string& path) : bytes_(bytes), path_(path) {}

    void run() {
        parse_header();
        check_values();
        check_crc();
        walk_records();
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw HarmonicsError(fmt::format("harmonics file {}: {}", path_, what));
    }
    [[noreturn]] void fail_key(std::string_view key, const std::string& what) const {
        fail(fmt::format("[{}] = {} {}", key, shown(text_.at(std::string(key))), what));
    }

    void parse_header() {
        if (!bytes_.starts_with("[VERSION]"))
            throw HarmonicsError(
                fmt::format("{}: not a harmonics file (TCD): it does not begin with [VERSION]", path_));
        const std::size_t end = bytes_.find(end_marker);
        if (end == std::string_view::npos || end > 1u << 20) fail("no " + std::string(end_marker) + " line");
        if (bytes_[end - 1] != '\n') fail(std::string(end_marker) + " does not begin a line");
        ascii_end_ = end + end_marker.size();
        std::size_t at = 0;
        while (at < end) {
            const std::size_t nl = bytes_.find('\n', at);
            const std::string_view line = bytes_.substr(at, nl - at);
            at = nl + 1;
            if (line.size() + 1 >= line_limit)
                fail(fmt::format("header line '{}' is longer than {} bytes", shown(line), line_limit - 2));
            if (has_control(line) || line.find('\0') != std::string_view::npos)
                fail(fmt::format("header line '{}' holds a control character", shown(line)));
            const std::size_t close = line.find("] = ");
            if (!line.starts_with('[') || close == std::string_view::npos ||
                line.find_first_of("[]", close + 1) != std::string_view::npos || line.find('[', 1) < close)
                fail(fmt::format("header line '{}' is not [KEY] = value", shown(line)));
            const std::string key(line.substr(1, close - 1));
            bool known = false;
            for (std::string_view k : header_keys) known = known || k == key;
            if (!known) fail(fmt::format("unknown header key [{}]", shown(key)));
            if (!text_.emplace(key, std::string(line.substr(close + 4))).second)
                fail(fmt::format("header key [{}] is given twice", key));
        }
        for (std::string_view k : header_keys)
            if (!text_.count(std::string(k))) fail(fmt::format("header key [{}] is missing", k));
    }

    // A header value as an integer within [low, high].
    std::int64_t value(std::string_view key, std::int64_t low, std::int64_t high, std::string_view why = {}) {
        const std::string& t = text_.at(std::string(key));
        std::size_t i = 0;
        const bool negative = !t.empty() && t[0] == '-';
        if (negative) ++i;
        if (i == t.size()) fail_key(key, "is not an integer");
        std::int64_t v = 0;
        for (; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9') fail_key(key, "is not an integer");
            if (v > 100000000000LL) fail_key(key, fmt::format("is beyond {} … {}", low, high));
            v = v * 10 + (t[i] - '0');
        }
        if (negative) v = -v;
        if (v < low || v > high)
            fail_key(key, fmt::format("is beyond {} … {}{}{}", low, high, why.empty() ? "" : ": ", why));
        return v;
    }

    // A table of `count` entries of the size given by `size_key`.
    std::uint64_t table(std::string_view size_key, std::uint64_t count) {
        return count * std::uint64_t(value(size_key, 2, line_limit, "the longest entry libtcd takes"));
    }

    // A string table whose entries are indexed by a field of `bits_key`
    // bits: at least one entry and at most 2^bits.
    std::uint64_t types(std::string_view bits_key, std::string_view types_key, std::int64_t most) {
        const std::int64_t bits = value(bits_key, 1, 16);
        return std::uint64_t(value(types_key, 1, std::min<std::int64_t>(most, std::int64_t(1) << bits),
                                   fmt::format("at most 2^[{}] and at most {}", bits_key, most)));
    }

    void check_values() {
        const std::uint64_t size = bytes_.size();
        value("MAJOR REV", 2, 2, "only version 2 files are read");
        value("MINOR REV", 0, 1000);
        header_size_ = std::uint64_t(
            value("HEADER SIZE", std::int64_t(ascii_end_) + 1, 1 << 20, "at least the ASCII header, at most 1 MiB"));
        if (value("END OF FILE", 0, INT64_C(1) << 40) != std::int64_t(size))
            fail_key("END OF FILE", fmt::format("is not the file's length, {} bytes: the file is cut or grown", size));
        records_ = std::uint64_t(value("NUMBER OF RECORDS", 0, 1 << 24));
        value("START YEAR", -100000, 100000);
        const auto years = std::uint64_t(value("NUMBER OF YEARS", 1, 100000));
        const auto speed_bits = std::uint64_t(value("SPEED BITS", 0, 31));
        const auto equilibrium_bits = std::uint64_t(value("EQUILIBRIUM BITS", 0, 31));
        const auto node_bits = std::uint64_t(value("NODE BITS", 0, 31));
        for (std::string_view k :
             {"SPEED SCALE", "EQUILIBRIUM SCALE", "NODE SCALE", "AMPLITUDE SCALE", "EPOCH SCALE", "LATITUDE SCALE",
              "LONGITUDE SCALE", "DATUM OFFSET SCALE", "LEVEL ADD SCALE", "LEVEL MULTIPLY SCALE"})
            value(k, 1, INT32_MAX);
        for (std::string_view k : {"SPEED OFFSET", "EQUILIBRIUM OFFSET", "NODE OFFSET"}) value(k, INT32_MIN, INT32_MAX);
        for (std::string_view k : {"AMPLITUDE BITS", "EPOCH BITS", "LATITUDE BITS", "LONGITUDE BITS", "STATION BITS",
                                   "DATUM OFFSET BITS", "DATE BITS", "MONTHS ON STATION BITS", "CONFIDENCE VALUE BITS",
                                   "TIME BITS", "LEVEL ADD BITS", "LEVEL MULTIPLY BITS", "DIRECTION BITS"})
            value(k, 1, 32);
        record_type_bits_ = unsigned(value("RECORD TYPE BITS", 2, 8));
        record_size_bits_ = unsigned(value("RECORD SIZE BITS", 8, 32));

        // Each string table: its key, where it begins, its entries, the
        // room it takes (its entries, or 2^bits of them), its entry size.
        struct StringTable {
            std::string_view key;
            std::uint64_t at, entries, room, size;
        };
        std::vector<StringTable> strings;
        std::uint64_t tables = 0;
        const auto add = [&](std::string_view key, std::string_view size_key, std::uint64_t entries,
                             std::uint64_t room) {
            const std::uint64_t entry = table(size_key, 1);
            strings.push_back({key, header_size_ + 4 + tables, entries, room, entry});
            tables += room * entry;
        };
        const std::uint64_t level_units = types("LEVEL UNIT BITS", "LEVEL UNIT TYPES", 255);
        add("LEVEL UNIT TYPES", "LEVEL UNIT SIZE", level_units, level_units);
        const std::uint64_t direction_units = types("DIRECTION UNIT BITS", "DIRECTION UNIT TYPES", 255);
        add("DIRECTION UNIT TYPES", "DIRECTION UNIT SIZE", direction_units, direction_units);
        for (const auto& [bits, types_key, size_key] :
             {std::array<std::string_view, 3>{"RESTRICTION BITS", "RESTRICTION TYPES", "RESTRICTION SIZE"},
              {"TZFILE BITS", "TZFILES", "TZFILE SIZE"},
              {"COUNTRY BITS", "COUNTRIES", "COUNTRY SIZE"},
              {"DATUM BITS", "DATUM TYPES", "DATUM SIZE"},
              {"LEGALESE BITS", "LEGALESE TYPES", "LEGALESE SIZE"}}) {
            const std::uint64_t entries = types(bits, types_key, 1 << 16);
            add(types_key, size_key, entries, std::uint64_t(1) << value(bits, 1, 16));
        }
        const std::uint64_t constituents = types("CONSTITUENT BITS", "CONSTITUENTS", 255);
        add("CONSTITUENTS", "CONSTITUENT SIZE", constituents, constituents);
        tables += (constituents * speed_bits + 7) / 8;
        tables += (constituents * years * equilibrium_bits + 7) / 8;
        tables += (constituents * years * node_bits + 7) / 8;
        records_start_ = header_size_ + 4 + tables;
        if (records_start_ > size)
            fail(
                fmt::format("its tables ([CONSTITUENTS] = {} over [NUMBER OF YEARS] = {}, and the string tables) "
                            "need {} bytes, beyond the file's length {}",
                            constituents, years, records_start_, size));
        // libtcd copies each entry as a string: it must end within its size.
        // Every entry of a table's room, not only the counted ones: a
        // record's index reaches any of them, and libtcd copies the entry
        // it names.
        for (const StringTable& t : strings)
            for (std::uint64_t e = 0; e < t.room; ++e)
                if (bytes_.substr(t.at + e * t.size, t.size).find('\0') == std::string_view::npos)
                    fail(fmt::format("entry {} of the table of [{}], '{}', does not end within its {} bytes", e, t.key,
                                     shown(bytes_.substr(t.at + e * t.size, t.size)), t.size));
    }

    void check_crc() {
        const std::string_view header = bytes_.substr(0, header_size_);
        if (header.find_first_not_of('\0', ascii_end_ + 1) != std::string_view::npos ||
            (ascii_end_ < header.size() && header[ascii_end_] != '\n' && header[ascii_end_] != '\0'))
            fail("bytes other than zeros follow the ASCII header");
        const auto stored = std::uint32_t(bits_at(bytes_, header_size_ * 8, 32));
        if (stored != crc32(header))
            fail(fmt::format("the header's CRC-32 is {:08x}, its bytes give {:08x}: the header was changed", stored,
                             crc32(header)));
    }

    void walk_records() {
        const std::uint64_t size = bytes_.size();
        const unsigned head_bits = record_size_bits_ + record_type_bits_;
        const std::uint64_t least = (head_bits + 7) / 8;
        std::uint64_t at = records_start_;
        for (std::uint64_t r = 0; r < records_; ++r) {
            if (size - at < least)
                fail(
                    fmt::format("record {} of [NUMBER OF RECORDS] = {} begins at byte {}, beyond the file's "
                                "end: the file is cut",
                                r, records_, at));
            const std::uint64_t record_size = bits_at(bytes_, at * 8, record_size_bits_);
            const std::uint64_t type = bits_at(bytes_, at * 8 + record_size_bits_, record_type_bits_);
            if (record_size < least || record_size > size - at)
                fail(fmt::format(
                    "record {} at byte {} gives its size as {} bytes, {}", r, at, record_size,
                    record_size < least ? "too short for a record" : "beyond the file's end: the file is cut"));
            if (type != 1 && type != 2)
                fail(
                    fmt::format("record {} at byte {} has type {}, neither 1 (reference) nor 2 (offset)", r, at, type));
            at += record_size;
        }
        if (at != size)
            fail(fmt::format("its {} records end at byte {}, the file at {}: bytes were added or sizes changed",
                             records_, at, size));
    }

    std::string_view bytes_;
    const std::string& path_;
    std::map<std::string, std::string> text_;
    std::size_t ascii_end_ = 0;
    std::uint64_t header_size_ = 0, records_ = 0, records_start_ = 0;
    unsigned record_size_bits_ = 0, record_type_bits_ = 0;
};

}  // namespace

void check_harmonics_bytes(std::string_view bytes, const std::string& path) { Checker(bytes, path).run(); }

}  // namespace ebbon_host
