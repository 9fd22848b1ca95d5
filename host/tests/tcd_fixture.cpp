/*
 * Makes harmonics databases for tests in two ways: it writes a small one of invented stations
 * through libtcd, and it derives damaged copies of Debian's file by patching bytes. libtcd works
 * on one open database, so the writing keeps an order: create, look up or add datum and time zone,
 * add records, close. Each damaged copy comes with a part of the message it should cause. Where a
 * header field is edited the CRC-32 is computed anew, so that the reader gets past the checksum to
 * the field itself.
 */
#include "tcd_fixture.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <tcd.h>

namespace ebbon_host::testing_fixture {
namespace {

struct Constituent {
    const char* name;
    double speed;  // degrees per hour
};

// The order fixes the index of each constituent, both in the lists given to create_tide_db and in
// the amplitude and epoch arrays of the records.
constexpr Constituent table[] = {
    {"M2", 28.9841042},   {"S2", 30.0}, {"K1", 15.0410686},  {"O1", 13.9430356},
    {"2MK3", 42.9271398}, {"S6", 90.0}, {"M8", 115.9364169}, {"KJ2", 30.626512},
};
constexpr int count = sizeof table / sizeof table[0];

// An unknown name throws, so a misspelt constituent cannot end up at a wrong index.
int index_of(const char* name) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return i;
    throw std::logic_error(name);
}

// Needs the database open, since the time zone is looked up in it or added to it. The result is a
// station without constituents, in feet and without a reference; callers set the type and what
// differs.
std::unique_ptr<TIDE_RECORD> blank(const char* id, const char* name, double lat, double lon) {
    auto rec = std::make_unique<TIDE_RECORD>();
    std::memset(rec.get(), 0, sizeof(TIDE_RECORD));
    std::strcpy(rec->header.name, name);
    std::strcpy(rec->station_id, id);
    std::strcpy(rec->station_id_context, "TEST");
    rec->header.latitude = lat;
    rec->header.longitude = lon;
    // -1 means no reference station, because 0 is the index of a real record.
    rec->header.reference_station = -1;
    rec->header.tzfile = NV_INT16(find_or_add_tzfile(const_cast<char*>(":America/New_York"), nullptr));
    rec->level_units = NV_U_BYTE(find_level_units(const_cast<char*>("feet")));
    // 361 lies beyond the 360 degrees of a compass and marks a direction as not given; zero would
    // mean north. The slack offsets need a marker of their own for the same reason.
    rec->min_direction = rec->max_direction = 361;
    rec->flood_begins = rec->ebb_begins = NULLSLACKOFFSET;
    return rec;
}

// libtcd numbers records in the order they are added, and the subordinate stations below rely on
// that.
void add(TIDE_RECORD& rec) {
    if (!add_tide_record(&rec, nullptr)) throw std::runtime_error("libtcd: add_tide_record failed");
}

void set(TIDE_RECORD& rec, const char* name, float amplitude, float epoch) {
    rec.amplitude[index_of(name)] = amplitude;
    rec.epoch[index_of(name)] = epoch;
}

}  // namespace

void write_fixture(const std::string& path) {
    std::vector<char*> names;
    std::vector<double> speeds;
    // Equilibrium arguments of 0 and node factors of 1 leave amplitudes and epochs unadjusted.
    // There is one year, so each row is a single float, and the rows point into these vectors,
    // which must not grow afterwards.
    std::vector<float> equilibrium(count, 0.0f), node(count, 1.0f);
    std::vector<float*> eq_rows, node_rows;
    for (int i = 0; i < count; ++i) {
        names.push_back(const_cast<char*>(table[i].name));
        speeds.push_back(table[i].speed);
        eq_rows.push_back(&equilibrium[i]);
        node_rows.push_back(&node[i]);
    }
    // libtcd takes a mutable, zero-terminated name, hence the copy.
    std::vector<char> file(path.begin(), path.end());
    file.push_back('\0');
    if (!create_tide_db(file.data(), count, names.data(), speeds.data(), 2024, 1, eq_rows.data(), node_rows.data()))
        throw std::runtime_error("libtcd: create_tide_db failed");
    const NV_INT16 mllw = NV_INT16(find_or_add_datum(const_cast<char*>("Mean Lower Low Water"), nullptr));

    // T100 and T101: one tide, its epochs referred to two meridians.  For a
    // meridian M hours east, g = G + speed × M.
    const struct {
        const char* name;
        float amplitude, greenwich;
    } tide[] = {
        {"M2", 2.0f, 100.0f}, {"S2", 0.5f, 130.0f},   {"K1", 0.4f, 200.0f},
        {"O1", 0.3f, 180.0f}, {"2MK3", 0.05f, 40.0f}, {"S6", 0.1f, 10.0f},
    };
    // T101 has the place and the tide of T100 with its epochs moved to a meridian five hours west,
    // so both should give the same heights.
    for (int meridian_hours : {0, -5}) {
        auto rec = meridian_hours == 0 ? blank("T100", "Alpha Harbor, Testland", 40.5, -70.25)
                                       : blank("T101", "Alpha Harbor East, Testland", 40.5, -70.25);
        rec->header.record_type = REFERENCE_STATION;
        rec->datum = mllw;
        rec->datum_offset = 3.5f;
        // Written as hours times 100 plus minutes: -5 hours is -500.
        rec->zone_offset = meridian_hours * 100;
        for (const auto& c : tide) {
            double g = c.greenwich + table[index_of(c.name)].speed * meridian_hours;
            // The cast cuts towards zero, so a negative remainder can be left for the next line to
            // lift. S6 at -5 hours: 10 - 450 = -440, plus one turn -80, then 280.
            g -= 360.0 * static_cast<double>(static_cast<long>(g / 360.0));
            if (g < 0) g += 360.0;
            set(*rec, c.name, c.amplitude, static_cast<float>(g));
        }
        add(*rec);
    }

    auto beta = blank("T200", "Beta Creek, Testland", 40.6, -70.3);
    beta->header.record_type = SUBORDINATE_STATION;
    // Record 0 is T100, the first one added; a record added before it would change the reference
    // of this station and the next.
    beta->header.reference_station = 0;
    beta->max_time_add = 41;
    beta->max_level_multiply = 1.2f;
    beta->min_time_add = 49;
    beta->min_level_multiply = 1.04f;
    add(*beta);

    auto gamma = blank("T300", "Gamma Point, Testland", 40.7, -70.1);
    gamma->header.record_type = SUBORDINATE_STATION;
    gamma->header.reference_station = 0;
    gamma->max_time_add = gamma->min_time_add = 100;  // +1:00; the level factors 0 mean none
    add(*gamma);

    // A current, not a height: its unit is knots in place of the feet that blank sets.
    auto delta = blank("TC1", "Delta Narrows, Testland Current", 40.8, -70.0);
    delta->header.record_type = REFERENCE_STATION;
    delta->level_units = NV_U_BYTE(find_level_units(const_cast<char*>("knots")));
    set(*delta, "M2", 1.5f, 20.0f);
    add(*delta);

    // Has M8 among its constituents, a symbol that find_constituent does not know.
    auto epsilon = blank("T400", "Epsilon Bay, Testland", 41.0, -71.0);
    epsilon->header.record_type = REFERENCE_STATION;
    epsilon->datum = mllw;
    epsilon->datum_offset = 1.0f;
    set(*epsilon, "M2", 1.0f, 50.0f);
    set(*epsilon, "S6", 0.3f, 0.0f);
    set(*epsilon, "M8", 0.2f, 0.0f);
    set(*epsilon, "KJ2", 0.1f, 0.0f);
    add(*epsilon);
    // Closing brings the header up to date, so the file is complete only after this.
    close_tide_db();
}

namespace {

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended into the upper bits of
        // the CRC.
        crc ^= static_cast<unsigned char>(ch);
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

constexpr std::size_t header_size = 4096;  // Debian's file's [HEADER SIZE]

// The header's CRC-32, stored big-endian after the header.
std::string with_crc(std::string bytes) {
    if (bytes.size() < header_size + 4) throw std::logic_error("no room for the header's CRC-32");
    const std::uint32_t crc = crc32(std::string_view(bytes).substr(0, header_size));
    // The highest byte goes first, with shifts of 24, 16, 8 and 0. The four bytes lie just after
    // the 4096 that the CRC covers, so storing it does not change it.
    for (std::size_t k = 0; k < 4; ++k) bytes.at(header_size + k) = char(crc >> (24 - 8 * k));
    return bytes;
}

// Debian's file's records are headed by a 16-bit size and a 4-bit type.
constexpr std::size_t first_record = 347024;

// The high byte comes first: 0xEA and 0x60 make 60000. The casts keep bytes above 127 from turning
// negative.
std::size_t record_size(const std::string& bytes, std::size_t at) {
    return std::size_t(static_cast<unsigned char>(bytes[at])) << 8 | static_cast<unsigned char>(bytes[at + 1]);
}

// The type fills the upper half of the third byte; the lower half belongs to the next field and is
// kept. The size must fit 16 bits and the type 4.
void set_record_head(std::string& bytes, std::size_t at, std::size_t size, int type) {
    bytes[at] = char(size >> 8);
    bytes[at + 1] = char(size & 0xFF);
    bytes[at + 2] = char((type << 4) | (static_cast<unsigned char>(bytes[at + 2]) & 0x0F));
}

}  // namespace

std::string with_header_crc(std::string bytes) { return with_crc(std::move(bytes)); }

std::string with_header_value(std::string bytes, const std::string& key, const std::string& value) {
    const std::string tag = "[" + key + "] = ";
    const std::size_t at = bytes.find(tag);
    // A key that is not in the header throws, so a misspelt one cannot return the file unchanged.
    if (at == std::string::npos || at > header_size) throw std::logic_error(key);
    const std::size_t end = bytes.find('\n', at);
    std::string header = bytes.substr(0, header_size);
    header.replace(at + tag.size(), end - at - tag.size(), value);
    // Back to 4096 bytes, so that all behind the header keeps its offset. Years 401 made 1000000
    // lengthens the header by four bytes, and four are dropped at its end; a shorter value is
    // filled up with zeros.
    header.resize(header_size, '\0');
    return with_crc(header + bytes.substr(header_size));
}

// Expects the bytes of that one file, since the offsets, counts and entry numbers below are fixed.
std::vector<BadHarmonicsFile> bad_harmonics_files(const std::string& bytes) {
    std::vector<BadHarmonicsFile> files;
    const std::string length = std::to_string(bytes.size());
    // These cuts fall inside the header text: at 0 not even the version is there, at 100 and 1000
    // the marker of its end is missing.
    for (const std::size_t cut : {0, 100, 1000})
        files.push_back(
            {"cut at " + std::to_string(cut), bytes.substr(0, cut), cut ? "[END OF ASCII HEADER DATA]" : "[VERSION]"});
    // From 1600 on the header text is whole, so the length it states is what gives the cut away,
    // be it within the CRC-32, within record 0 or one byte before the end.
    for (const std::size_t cut : {std::size_t(1600), header_size + 1, header_size + 4, std::size_t(5000),
                                  std::size_t(100000), first_record + 6, std::size_t(1000000), bytes.size() - 1})
        files.push_back({"cut at " + std::to_string(cut), bytes.substr(0, cut),
                         "[END OF FILE] = " + length + " is not the file's length"});
    // A cut whose [END OF FILE] was made to fit.
    files.push_back({"cut at 1000000, [END OF FILE] made to fit",
                     with_header_value(bytes.substr(0, 1000000), "END OF FILE", "1000000"), "the file is cut"});
    // One field is changed at a time. 5408 and 5406 are one record more and one fewer than the
    // file holds, so the walk over the records runs out of bytes or stops short of the end.
    const struct {
        const char* key;
        std::string value;
        const char* says;
    } values[] = {
        {"NUMBER OF YEARS", "1000000", "[NUMBER OF YEARS] = 1000000 is beyond 1 … 100000"},
        {"NUMBER OF YEARS", "402", "record"},
        {"NUMBER OF RECORDS", "4294967295", "[NUMBER OF RECORDS] = 4294967295 is beyond"},
        {"NUMBER OF RECORDS", "-1", "[NUMBER OF RECORDS] = -1 is beyond"},
        {"NUMBER OF RECORDS", "5408", "the file is cut"},
        {"NUMBER OF RECORDS", "5406", "records end at byte"},
        {"CONSTITUENTS", "300", "[CONSTITUENTS] = 300 is beyond 1 … 255"},
        {"CONSTITUENTS", "255", "entry 176 of the table of [CONSTITUENTS]"},
        {"LEVEL UNIT TYPES", "1000000", "[LEVEL UNIT TYPES] = 1000000 is beyond"},
        {"TZFILE BITS", "31", "[TZFILE BITS] = 31 is beyond 1 … 16"},
        {"TZFILE SIZE", "100000", "[TZFILE SIZE] = 100000 is beyond"},
        {"SPEED BITS", "32", "[SPEED BITS] = 32 is beyond"},
        {"SPEED SCALE", "0", "[SPEED SCALE] = 0 is beyond"},
        {"RECORD SIZE BITS", "64", "[RECORD SIZE BITS] = 64 is beyond"},
        {"HEADER SIZE", "100", "[HEADER SIZE] = 100 is beyond"},
        {"MAJOR REV", "1", "only version 2 files are read"},
        {"START YEAR", "1e9", "[START YEAR] = 1e9 is not an integer"},
        {"VERSION", std::string(100, 'x'), "is longer than"},
    };
    for (const auto& v : values)
        files.push_back({std::string("[") + v.key + "] = " + v.value.substr(0, 20),
                         with_header_value(bytes, v.key, v.value), v.says});
    std::string stale = bytes;
    // The tag with its equals sign is 20 characters long, so this turns 401 into 301 and leaves
    // the stored CRC-32 as it was.
    stale[bytes.find("[NUMBER OF YEARS] = 401") + 20] = '3';
    files.push_back({"header changed, CRC-32 not", stale, "the header was changed"});
    // The first constituent's name (at byte 71100 of Debian's file) with
    // no end within its 10 bytes.
    std::string name = bytes;
    name.replace(71100, 10, "J1xxxxxxxx");
    files.push_back({"a constituent name without its end", name,
                     "entry 0 of the table of [CONSTITUENTS], 'J1xxxxxxxx', does not end within its 10 bytes"});
    // An entry of the country table beyond its 243 counted ones (entry 244,
    // at byte 47620; entry 243 is "__END__") with no end within its 50
    // bytes: a record's country index reaches any of the 512 the table's
    // 9 bits give room for.
    std::string country = bytes;
    country.replace(47620, 50, std::string(50, 'x'));
    files.push_back({"an uncounted country entry without its end", country, "entry 244 of the table of [COUNTRIES]"});
    std::string big = bytes;
    // The next record is then looked for at 347024 + 60000 = 407024, in the middle of other data.
    set_record_head(big, first_record, 60000, 1);
    files.push_back({"record 0 sized beyond the file", big, "record 1 at byte 407024 has type 0"});
    std::string type = bytes;
    set_record_head(type, first_record, record_size(bytes, first_record), 3);
    files.push_back({"record 0 of type 3", type, "has type 3"});
    // Record 0 cut to 100 bytes, the rest of its bytes made a record of
    // their own: the walk holds, libtcd's reading of record 0 does not.
    std::string inner = bytes;
    // The size is taken before the head is overwritten. 100 and size0 - 100 add up to it, so the
    // record after them still begins where it did and only the count grows by one.
    const std::size_t size0 = record_size(bytes, first_record);
    set_record_head(inner, first_record, 100, 1);
    set_record_head(inner, first_record + 100, size0 - 100, 2);
    files.push_back({"record 0 cut short inside the walk", with_header_value(inner, "NUMBER OF RECORDS", "5408"),
                     "not a valid harmonics file"});
    return files;
}

}  // namespace ebbon_host::testing_fixture
