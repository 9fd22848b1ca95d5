// call_checks.h - what every call of the export must satisfy, whatever its
// input: the checks of the fuzz harness, shared with the corpus replay test.
#ifndef EBBON_TESTS_FUZZ_CALL_CHECKS_H
#define EBBON_TESTS_FUZZ_CALL_CHECKS_H

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ebbon.h"
#include "forms/forms.h"
#include "fuzz_input.h"
#include "math/cosine.h"

namespace ebbon_fuzz {

inline bool sun_field_valid(float minutes) { return minutes == -1440.0f || (minutes >= 0.0f && minutes < 1440.0f); }

// Calls the export twice on one input, each time into outputs filled
// beforehand with a different sentinel, and returns what went wrong, or an
// empty string:
//   - all 1440 heights and both sun fields the same bits in both calls (an
//     output left unwritten keeps its sentinel and differs; so does a result
//     that depends on what an earlier call left in the module's tables);
//   - station fields 0-4, the date and the harmonic constants unchanged, bit
//     for bit; the incoming sunrise and sunset ignored;
//   - the same bits again with the other forms of the cosine kernel that
//     this build and processor have (scalar, SSE2, AVX2, AVX-512): all of
//     them, or with every_form false one, picked by the input, except
//     that a NaN may carry another payload: where both partial sums are
//     NaN, which one's payload their sum keeps is the compiler's choice of
//     operand order, and differs between the scalar and the vector code;
//   - sunrise and sunset each -1440 or a time within the day, 0 to 1440;
//   - the rows of the README's malformed-input table that hold for every
//     input: a NaN amplitude or mean level, a NaN or infinite phase lag or
//     longitude makes every height NaN; a NaN or infinite latitude or
//     longitude leaves no sunrise and no sunset.
inline std::string check_call(const call_blocks &original, bool every_form = true) {
    // Two signalling NaNs with different payloads; the module never computes
    // a signalling NaN, so neither can pass for a height.
    static const uint32_t sentinel_bits[2] = {0x7fa5a5a5u, 0xff900d1eu};
    static float heights[2][EBBON_MINUTES];
    call_blocks in = original;
    ebbon_station station[2];
    char text[200];
    for (int k = 0; k < 2; ++k) {
        const float sentinel = float_from_bits(sentinel_bits[k]);
        for (float &h : heights[k]) h = sentinel;
        station[k] = in.station;
        // The first call sees the input's own incoming sun fields, the
        // second their complement.
        if (k == 1) {
            station[k].sunrise = float_from_bits(~float_bits(in.station.sunrise));
            station[k].sunset = float_from_bits(~float_bits(in.station.sunset));
        }
        ebbon(&in.date, &station[k], in.amplitudes, in.phase_lags, heights[k]);
        if (std::memcmp(&station[k], &in.station, offsetof(ebbon_station, sunrise)) != 0) {
            return "station fields 0-4 changed";
        }
    }
    if (std::memcmp(&in, &original, sizeof in) != 0) return "an input block changed";
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        if (float_bits(heights[0][m]) != float_bits(heights[1][m])) {
            std::snprintf(text, sizeof text, "height %d unwritten or not repeatable: 0x%08" PRIx32 " then 0x%08" PRIx32,
                          m, float_bits(heights[0][m]), float_bits(heights[1][m]));
            return text;
        }
    }
    if (float_bits(station[0].sunrise) != float_bits(station[1].sunrise) ||
        float_bits(station[0].sunset) != float_bits(station[1].sunset)) {
        std::snprintf(text, sizeof text,
                      "sun fields unwritten or not repeatable: sunrise 0x%08" PRIx32 " then 0x%08" PRIx32
                      ", sunset 0x%08" PRIx32 " then 0x%08" PRIx32,
                      float_bits(station[0].sunrise), float_bits(station[1].sunrise), float_bits(station[0].sunset),
                      float_bits(station[1].sunset));
        return text;
    }
    const eb::form_id chosen = eb::active_form();
    uint32_t pick = 2166136261u;  // FNV-1a of the input: the form to compare
    for (std::size_t i = 0; i < sizeof original; ++i) {
        pick = (pick ^ reinterpret_cast<const uint8_t *>(&original)[i]) * 16777619u;
    }
    for (int k = 0; k < eb::form_count; ++k) {
        const int p = every_form ? k : static_cast<int>((pick + k) % eb::form_count);
        const eb::form_id form = static_cast<eb::form_id>(p);
        if (form == chosen || !eb::form_available(form)) continue;
        if (!eb::force_form(form)) continue;
        ebbon_station other = in.station;
        ebbon(&in.date, &other, in.amplitudes, in.phase_lags, heights[1]);
        eb::force_form(chosen);
        for (int m = 0; m < EBBON_MINUTES; ++m) {
            if (float_bits(heights[1][m]) != float_bits(heights[0][m]) &&
                !(std::isnan(heights[1][m]) && std::isnan(heights[0][m]))) {
                std::snprintf(text, sizeof text,
                              "height %d with the %s cosine: 0x%08" PRIx32 ", with the %s one: 0x%08" PRIx32, m,
                              eb::form_name(form), float_bits(heights[1][m]), eb::form_name(chosen),
                              float_bits(heights[0][m]));
                return text;
            }
        }
        if (float_bits(other.sunrise) != float_bits(station[0].sunrise) ||
            float_bits(other.sunset) != float_bits(station[0].sunset)) {
            return std::string("sun fields differ with the ") + eb::form_name(form) + " cosine";
        }
        if (!every_form) break;
    }
    if (!sun_field_valid(station[0].sunrise) || !sun_field_valid(station[0].sunset)) {
        std::snprintf(text, sizeof text, "sun field outside -1440 and 0..1440: sunrise %.9g, sunset %.9g",
                      station[0].sunrise, station[0].sunset);
        return text;
    }
    // Position as the export forms it: degrees + minutes / 60.
    const double latitude = static_cast<double>(in.station.lat_deg) + static_cast<double>(in.station.lat_min) / 60.0;
    const double longitude = static_cast<double>(in.station.lon_deg) + static_cast<double>(in.station.lon_min) / 60.0;
    bool nan_heights = std::isnan(in.station.mean_level) || !std::isfinite(longitude);
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        nan_heights = nan_heights || std::isnan(in.amplitudes[i]) || !std::isfinite(in.phase_lags[i]);
    }
    if (nan_heights) {
        for (int m = 0; m < EBBON_MINUTES; ++m) {
            if (!std::isnan(heights[0][m])) {
                std::snprintf(text, sizeof text, "height %d is %.9g, not NaN, for a NaN input", m, heights[0][m]);
                return text;
            }
        }
    }
    if ((!std::isfinite(latitude) || !std::isfinite(longitude)) &&
        (station[0].sunrise != -1440.0f || station[0].sunset != -1440.0f)) {
        std::snprintf(text, sizeof text, "sunrise %.9g, sunset %.9g for a non-finite position, not -1440",
                      station[0].sunrise, station[0].sunset);
        return text;
    }
    return std::string();
}

// One line naming an input's date and station fields, bit patterns included.
inline std::string describe(const call_blocks &in) {
    char text[400];
    int n = std::snprintf(text, sizeof text, "date %" PRId32 " %" PRId32 " %" PRId32 ", station", in.date.year,
                          in.date.month, in.date.day);
    const float *s = &in.station.lat_deg;
    for (int i = 0; i < 7 && n > 0 && n < static_cast<int>(sizeof text); ++i) {
        n += std::snprintf(text + n, sizeof text - n, " %.9g (0x%08" PRIx32 ")", s[i], float_bits(s[i]));
    }
    return text;
}

}  // namespace ebbon_fuzz

#endif
