// make_seeds.cpp - writes the fuzz seed corpus: the worked example stations,
// the malformed inputs of the README table, and the extreme cases of the sun
// search (bracket ends near zero, grazing crossings at the polar circles),
// one file of 520 bytes each (layout in fuzz_input.h).
//
// Usage: ebbon_make_seeds DIR     (the committed corpus is tests/fuzz/corpus)
//
// The grazing and near-zero cases are found by bisection over the float
// inputs with the module itself, so a machine whose libm rounds differently
// may write slightly different bits for those few seeds; any such corpus is
// as good as the committed one.
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "ebbon.h"
#include "fuzz_input.h"
#include "sun/sun.h"
#include "support/module_test.h"

namespace {

using ebbon_fuzz::call_blocks;
using ebbon_fuzz::float_bits;
using ebbon_fuzz::float_from_bits;

const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();
const float tiny_f = std::numeric_limits<float>::denorm_min();
const float snan_f = std::numeric_limits<float>::signaling_NaN();

std::string out_dir;
int written = 0;

void write_seed(const char *name, const call_blocks &c) {
    const std::string path = out_dir + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(&c, sizeof c, 1, f) != 1 || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ++written;
}

// A full set of harmonic constants: every constituent present.
call_blocks full_day(ebbon_date date, float lat_deg, float lat_min, float lon_deg, float lon_min) {
    call_blocks c{};
    c.date = date;
    c.station = {lat_deg, lat_min, lon_deg, lon_min, 150.0f, 0.0f, 0.0f};
    test_support::fill_every_constituent(c.amplitudes, c.phase_lags);
    return c;
}

// S2 alone at 35 deg 30 min N, 135 deg E.
call_blocks s2_alone(ebbon_date date) {
    call_blocks c{};
    c.date = date;
    c.station = {35.0f, 30.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    c.amplitudes[35] = 1.0f;
    return c;
}

// The two neighbouring floats in [lo, hi] (both positive or both negative,
// lo < hi in value) between which `above` changes from false to true.
void bisect_float(float lo, float hi, const std::function<bool(float)> &above, float *below_f, float *above_f) {
    // Floats of one sign are ordered like their bit patterns (reversed for
    // negative values).
    const bool negative = lo < 0.0f;
    uint32_t a = float_bits(negative ? hi : lo), b = float_bits(negative ? lo : hi);
    auto value = [](uint32_t u) { return float_from_bits(u); };
    const bool at_a = above(value(a));
    if (at_a == above(value(b))) {
        std::fprintf(stderr, "bisect_float: no change of sign in [%.9g, %.9g]\n", lo, hi);
        std::exit(1);
    }
    while (b - a > 1) {
        const uint32_t mid = a + (b - a) / 2;
        if (above(value(mid)) == at_a)
            a = mid;
        else
            b = mid;
    }
    *below_f = value(at_a ? b : a);
    *above_f = value(at_a ? a : b);
}

// The sun's altitude above the sunrise altitude at a UT hour, for a station
// at a float latitude and longitude (no minutes), as the export computes it.
double sun_offset(ebbon_date date, float lat_deg, float lon_deg, double hour) {
    return eb::altitude_offset(test_support::sunrise_search({date.year, date.month, date.day},
                                                            static_cast<double>(lat_deg), static_cast<double>(lon_deg)),
                               hour);
}

bool has_sunrise(ebbon_date date, float lat_deg, float lon_deg) {
    call_blocks c = full_day(date, lat_deg, 0.0f, lon_deg, 0.0f);
    float heights[EBBON_MINUTES];
    ebbon(&c.date, &c.station, c.amplitudes, c.phase_lags, heights);
    return c.station.sunrise != -1440.0f;
}

// Stations whose altitude at a whole hour of the scan is as close to -0.9
// degrees as float longitudes allow, on both sides.
void near_zero_bracket_ends(const char *name, ebbon_date date, float lat_deg, double hour, float lon_lo, float lon_hi) {
    float below, above;
    bisect_float(
        lon_lo, lon_hi, [&](float lon) { return sun_offset(date, lat_deg, lon, hour) > 0.0; }, &below, &above);
    std::printf("%s: altitude offsets %.3g and %.3g rad at the hour\n", name, sun_offset(date, lat_deg, below, hour),
                sun_offset(date, lat_deg, above, hour));
    for (float lon : {below, above}) {
        const std::string n = std::string(name) + (lon == below ? "-below" : "-above");
        write_seed(n.c_str(), full_day(date, lat_deg, 0.0f, lon, 0.0f));
    }
}

// Latitudes at which the sun just reaches -0.9 degrees on a day, on both
// sides of the edge of the polar day or night.
void grazing(const char *name, ebbon_date date, float lat_lo, float lat_hi) {
    float outside, inside;
    bisect_float(
        lat_lo, lat_hi, [&](float lat) { return !has_sunrise(date, lat, 135.0f); }, &inside, &outside);
    write_seed((std::string(name) + "-rises").c_str(), full_day(date, inside, 0.0f, 135.0f, 0.0f));
    write_seed((std::string(name) + "-no-rise").c_str(), full_day(date, outside, 0.0f, 135.0f, 0.0f));
    std::printf("%s: latitudes %.9g and %.9g\n", name, inside, outside);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    out_dir = argv[1];

    // Worked examples.
    write_seed("example-s2-alone", s2_alone({2024, 3, 1}));
    {
        call_blocks c = s2_alone({2024, 3, 1});
        c.phase_lags[35] = 90.0f;
        write_seed("example-s2-lag-90", c);
    }
    write_seed("example-full-2024-03-01", full_day({2024, 3, 1}, 35.0f, 30.0f, 135.0f, 0.0f));
    write_seed("example-south-west", full_day({2024, 3, 1}, -35.0f, -30.0f, -20.0f, -5.0f));
    write_seed("sun-equator-2013-03-20", full_day({2013, 3, 20}, 0.0f, 0.0f, 135.0f, 0.0f));
    write_seed("sun-35n-2013-12-21", full_day({2013, 12, 21}, 35.0f, 0.0f, 135.0f, 0.0f));
    write_seed("sun-70n-polar-day", full_day({2013, 6, 21}, 70.0f, 0.0f, 135.0f, 0.0f));
    write_seed("sun-70n-polar-night", full_day({2013, 12, 21}, 70.0f, 0.0f, 135.0f, 0.0f));
    write_seed("sun-67n-no-sunset", full_day({2013, 6, 1}, 67.0f, 0.0f, 135.0f, 0.0f));
    write_seed("sun-60n-greenwich", full_day({2013, 3, 20}, 60.0f, 0.0f, 0.0f, 0.0f));
    write_seed("sun-two-rises", full_day({2013, 4, 2}, 0.0f, 0.0f, -135.0f, 0.0f));
    write_seed("calendar-leap-day", full_day({2012, 2, 29}, 35.0f, 0.0f, 135.0f, 0.0f));
    write_seed("calendar-2100-03-01", full_day({2100, 3, 1}, 35.0f, 0.0f, 135.0f, 0.0f));
    write_seed("calendar-new-year", full_day({2013, 1, 1}, 35.0f, 0.0f, 135.0f, 0.0f));

    // Dates outside the calendar.
    struct {
        const char *name;
        ebbon_date date;
    } dates[] = {
        {"date-month-0", {2024, 0, 15}},
        {"date-month-negative", {2024, -7, 15}},
        {"date-month-13", {2023, 13, 1}},
        {"date-month-14", {2024, 14, 1}},
        {"date-month-int32-min", {2024, INT32_MIN, 1}},
        {"date-month-int32-max", {2024, INT32_MAX, 1}},
        {"date-day-0", {2024, 3, 0}},
        {"date-day-400", {2024, 1, 400}},
        {"date-day-negative", {2024, 6, -400}},
        {"date-day-int32-min", {2024, 1, INT32_MIN}},
        {"date-day-int32-max", {2024, 3, INT32_MAX}},
        {"date-year-int32-max", {INT32_MAX, 12, 31}},
        {"date-year-int32-min", {INT32_MIN, 1, 1}},
        {"date-year-0", {0, 3, 1}},
        {"date-year-minus-4713", {-4713, 1, 1}},
        {"date-year-100000", {100000, 6, 21}},
        {"date-all-int32-min", {INT32_MIN, INT32_MIN, INT32_MIN}},
        {"date-all-int32-max", {INT32_MAX, INT32_MAX, INT32_MAX}},
    };
    for (const auto &d : dates) write_seed(d.name, full_day(d.date, 35.0f, 30.0f, 135.0f, 0.0f));

    // Station fields outside their ranges, NaN, infinite, subnormal.
    const char *const field_names[5] = {"lat-deg", "lat-min", "lon-deg", "lon-min", "mean-level"};
    for (int i = 0; i < 5; ++i) {
        call_blocks c = full_day({2024, 3, 1}, 35.0f, 30.0f, 135.0f, 0.0f);
        (&c.station.lat_deg)[i] = nan_f;
        write_seed((std::string("station-nan-") + field_names[i]).c_str(), c);
        (&c.station.lat_deg)[i] = (i % 2 == 0) ? inf_f : -inf_f;
        write_seed((std::string("station-inf-") + field_names[i]).c_str(), c);
    }
    struct {
        const char *name;
        ebbon_station s;
    } stations[] = {
        {"station-lat-95", {95.0f, 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"station-lat-minus-95", {-95.0f, 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"station-north-pole", {90.0f, 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"station-south-pole", {-90.0f, 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"station-lat-1e30", {1e30f, 0.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"station-lon-540", {35.0f, 0.0f, 540.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"station-lon-flt-max", {35.0f, 0.0f, FLT_MAX, FLT_MAX, 0.0f, 0.0f, 0.0f}},
        {"station-minutes-999", {35.0f, 999.0f, 135.0f, -999.0f, 0.0f, 0.0f, 0.0f}},
        {"station-subnormal", {tiny_f, -tiny_f, tiny_f, -tiny_f, tiny_f, 0.0f, 0.0f}},
        {"station-negative-zero", {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 0.0f, 0.0f}},
        {"station-sun-fields-nan", {35.0f, 30.0f, 135.0f, 0.0f, 0.0f, nan_f, -nan_f}},
        // Signalling NaNs, which even a value-preserving rewrite of a field
        // (x * 1) would turn into quiet ones.
        {"station-signalling-nan", {snan_f, snan_f, snan_f, snan_f, snan_f, snan_f, snan_f}},
    };
    for (const auto &s : stations) {
        call_blocks c = full_day({2024, 3, 1}, 0.0f, 0.0f, 0.0f, 0.0f);
        c.station = s.s;
        write_seed(s.name, c);
    }

    // Harmonic constants: NaN, infinite, huge, subnormal, none.
    {
        call_blocks c = full_day({2024, 3, 1}, 35.0f, 30.0f, 135.0f, 0.0f);
        c.amplitudes[17] = nan_f;
        write_seed("harmonic-nan-amplitude", c);
    }
    {
        call_blocks c = s2_alone({2024, 3, 1});
        c.amplitudes[35] = inf_f;
        write_seed("harmonic-inf-amplitude", c);
    }
    {
        call_blocks c = s2_alone({2024, 3, 1});
        c.phase_lags[0] = nan_f;  // Sa has amplitude 0
        write_seed("harmonic-nan-lag-zero-amplitude", c);
        c.phase_lags[0] = -inf_f;
        write_seed("harmonic-inf-lag-zero-amplitude", c);
    }
    {
        call_blocks c = full_day({2024, 3, 1}, 35.0f, 30.0f, 135.0f, 0.0f);
        for (float &a : c.amplitudes) a = FLT_MAX;
        write_seed("harmonic-amplitudes-flt-max", c);
        for (int i = 0; i < EBBON_CONSTITUENTS; ++i) c.amplitudes[i] = (i % 2) ? FLT_MAX : -FLT_MAX;
        write_seed("harmonic-amplitudes-alternating-flt-max", c);
    }
    {
        call_blocks c = full_day({2024, 3, 1}, 35.0f, 30.0f, 135.0f, 0.0f);
        for (float &p : c.phase_lags) p = FLT_MAX;
        write_seed("harmonic-lags-flt-max", c);
        for (float &p : c.phase_lags) p = 1e10f;
        write_seed("harmonic-lags-1e10", c);
    }
    {
        call_blocks c = full_day({2024, 3, 1}, 35.0f, 30.0f, 135.0f, 0.0f);
        for (float &a : c.amplitudes) a = tiny_f;
        for (float &p : c.phase_lags) p = -tiny_f;
        c.station.mean_level = tiny_f;
        write_seed("harmonic-subnormal", c);
    }
    {
        call_blocks c = full_day({2024, 3, 1}, 35.0f, 30.0f, 135.0f, 0.0f);
        for (float &a : c.amplitudes) a = 0.0f;
        write_seed("harmonic-none", c);
    }
    {
        call_blocks c = full_day({INT32_MAX, 12, 31}, 89.99f, 0.0f, FLT_MAX, 0.0f);
        for (float &p : c.phase_lags) p = FLT_MAX;
        write_seed("worst-far-year-huge-angles", c);
    }
    {
        // The hour angle jumps in steps of radians: several brackets with no
        // root, each refined until the step bound.
        call_blocks c = full_day({1434892157, 3, 1}, 3.1691265e29f, 0.0f, 3.65952998e17f, 0.0f);
        write_seed("worst-sun-search-steps", c);
    }

    // The sun search at its edges.
    near_zero_bracket_ends("bracket-06h-near-zero", {2013, 3, 20}, 35.0f, 6.0 - 9.0, 120.0f, 150.0f);
    near_zero_bracket_ends("bracket-day-start-near-zero", {2013, 4, 2}, 0.0f, -9.0, -140.0f, -130.0f);
    near_zero_bracket_ends("bracket-day-end-near-zero", {2013, 4, 2}, 0.0f, 15.0, -140.0f, -130.0f);
    grazing("grazing-polar-night-edge", {2013, 12, 21}, 60.0f, 75.0f);
    grazing("grazing-polar-night-edge-south", {2013, 6, 21}, -75.0f, -60.0f);
    grazing("grazing-polar-day-edge", {2013, 6, 21}, 60.0f, 75.0f);

    std::printf("%d seeds written to %s\n", written, out_dir.c_str());
    return 0;
}
