#include "tcd_fixture.hpp"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <tcd.h>

namespace ebbon_host::testing_fixture {
namespace {

struct Constituent {
    const char* name;
    double speed;  // degrees per hour
};

constexpr Constituent table[] = {
    {"M2", 28.9841042},   {"S2", 30.0}, {"K1", 15.0410686},  {"O1", 13.9430356},
    {"2MK3", 42.9271398}, {"S6", 90.0}, {"M8", 115.9364169}, {"KJ2", 30.626512},
};
constexpr int count = sizeof table / sizeof table[0];

int index_of(const char* name) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return i;
    throw std::logic_error(name);
}

std::unique_ptr<TIDE_RECORD> blank(const char* id, const char* name, double lat, double lon) {
    auto rec = std::make_unique<TIDE_RECORD>();
    std::memset(rec.get(), 0, sizeof(TIDE_RECORD));
    std::strcpy(rec->header.name, name);
    std::strcpy(rec->station_id, id);
    std::strcpy(rec->station_id_context, "TEST");
    rec->header.latitude = lat;
    rec->header.longitude = lon;
    rec->header.reference_station = -1;
    rec->header.tzfile = NV_INT16(find_or_add_tzfile(const_cast<char*>(":America/New_York"), nullptr));
    rec->level_units = NV_U_BYTE(find_level_units(const_cast<char*>("feet")));
    rec->min_direction = rec->max_direction = 361;
    rec->flood_begins = rec->ebb_begins = NULLSLACKOFFSET;
    return rec;
}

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
    std::vector<float> equilibrium(count, 0.0f), node(count, 1.0f);
    std::vector<float*> eq_rows, node_rows;
    for (int i = 0; i < count; ++i) {
        names.push_back(const_cast<char*>(table[i].name));
        speeds.push_back(table[i].speed);
        eq_rows.push_back(&equilibrium[i]);
        node_rows.push_back(&node[i]);
    }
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
    for (int meridian_hours : {0, -5}) {
        auto rec = meridian_hours == 0 ? blank("T100", "Alpha Harbor, Testland", 40.5, -70.25)
                                       : blank("T101", "Alpha Harbor East, Testland", 40.5, -70.25);
        rec->header.record_type = REFERENCE_STATION;
        rec->datum = mllw;
        rec->datum_offset = 3.5f;
        rec->zone_offset = meridian_hours * 100;
        for (const auto& c : tide) {
            double g = c.greenwich + table[index_of(c.name)].speed * meridian_hours;
            g -= 360.0 * static_cast<double>(static_cast<long>(g / 360.0));
            if (g < 0) g += 360.0;
            set(*rec, c.name, c.amplitude, static_cast<float>(g));
        }
        add(*rec);
    }

    auto beta = blank("T200", "Beta Creek, Testland", 40.6, -70.3);
    beta->header.record_type = SUBORDINATE_STATION;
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

    auto delta = blank("TC1", "Delta Narrows, Testland Current", 40.8, -70.0);
    delta->header.record_type = REFERENCE_STATION;
    delta->level_units = NV_U_BYTE(find_level_units(const_cast<char*>("knots")));
    set(*delta, "M2", 1.5f, 20.0f);
    add(*delta);

    auto epsilon = blank("T400", "Epsilon Bay, Testland", 41.0, -71.0);
    epsilon->header.record_type = REFERENCE_STATION;
    epsilon->datum = mllw;
    epsilon->datum_offset = 1.0f;
    set(*epsilon, "M2", 1.0f, 50.0f);
    set(*epsilon, "S6", 0.3f, 0.0f);
    set(*epsilon, "M8", 0.2f, 0.0f);
    set(*epsilon, "KJ2", 0.1f, 0.0f);
    add(*epsilon);
    close_tide_db();
}

}  // namespace ebbon_host::testing_fixture
