// ebbon_fuzz.cpp - libFuzzer harness of the export over every possible
// content of its five blocks (layout in fuzz_input.h).
//
// Each input is called twice, each time into outputs pre-filled with a
// different sentinel, and must give:
//   - the same bits in both calls for all 1440 heights and both sun fields
//     (an output left unwritten would keep its sentinel and differ; a result
//     that depends on module state from the input before would differ too);
//   - station fields 0-4, the date and the harmonic constants unchanged, bit
//     for bit;
//   - sunrise and sunset each -1440 or a time within the day, 0 to 1440.
// Out-of-bounds accesses, undefined behaviour and hangs are caught by the
// sanitizers and by libFuzzer's timeout.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ebbon.h"
#include "fuzz_input.h"

namespace {

using ebbon_fuzz::call_blocks;
using ebbon_fuzz::float_bits;
using ebbon_fuzz::float_from_bits;

// Two signalling NaNs with different payloads; the module never produces a
// signalling NaN, so neither can pass for a computed height.
const uint32_t sentinel_bits[2] = {0x7fa5a5a5u, 0xff900d1eu};

float heights[2][EBBON_MINUTES];

[[noreturn]] void fail(const call_blocks &in, const char *what) {
    std::fprintf(stderr, "ebbon_fuzz: %s\n  date %" PRId32 " %" PRId32 " %" PRId32 "\n  station",
                 what, in.date.year, in.date.month, in.date.day);
    const float *s = &in.station.lat_deg;
    for (int i = 0; i < 7; ++i) std::fprintf(stderr, " %.9g (0x%08" PRIx32 ")", s[i], float_bits(s[i]));
    std::fprintf(stderr, "\n");
    std::abort();
}

bool sun_field_valid(float minutes) {
    return minutes == -1440.0f || (minutes >= 0.0f && minutes <= 1440.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const call_blocks original = ebbon_fuzz::blocks_from_bytes(data, size);
    call_blocks in = original;
    ebbon_station station[2];
    for (int k = 0; k < 2; ++k) {
        const float sentinel = float_from_bits(sentinel_bits[k]);
        for (float &h : heights[k]) h = sentinel;
        station[k] = in.station;
        // The first call sees the incoming sun fields of the input, the
        // second their complement: both must be ignored.
        if (k == 1) {
            station[k].sunrise = float_from_bits(~float_bits(in.station.sunrise));
            station[k].sunset = float_from_bits(~float_bits(in.station.sunset));
        }
        ebbon(&in.date, &station[k], in.amplitudes, in.phase_lags, heights[k]);
        if (std::memcmp(&station[k], &in.station, offsetof(ebbon_station, sunrise)) != 0) {
            fail(in, "station fields 0-4 changed");
        }
    }
    if (std::memcmp(&in, &original, sizeof in) != 0) fail(in, "an input block changed");
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        if (float_bits(heights[0][m]) != float_bits(heights[1][m])) {
            std::fprintf(stderr, "height %d: 0x%08" PRIx32 " then 0x%08" PRIx32 "\n", m,
                         float_bits(heights[0][m]), float_bits(heights[1][m]));
            fail(in, "a height unwritten or not repeatable");
        }
    }
    if (float_bits(station[0].sunrise) != float_bits(station[1].sunrise) ||
        float_bits(station[0].sunset) != float_bits(station[1].sunset)) {
        std::fprintf(stderr, "sunrise 0x%08" PRIx32 " then 0x%08" PRIx32 ", sunset 0x%08" PRIx32
                     " then 0x%08" PRIx32 "\n", float_bits(station[0].sunrise),
                     float_bits(station[1].sunrise), float_bits(station[0].sunset),
                     float_bits(station[1].sunset));
        fail(in, "a sun field unwritten or not repeatable");
    }
    if (!sun_field_valid(station[0].sunrise) || !sun_field_valid(station[0].sunset)) {
        std::fprintf(stderr, "sunrise %.9g, sunset %.9g\n", station[0].sunrise, station[0].sunset);
        fail(in, "a sun field outside -1440 and 0..1440");
    }
    return 0;
}
