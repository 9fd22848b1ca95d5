/*
 * A host linked by an MSVC-style linker (lld-link) against ebbon.lib, with
 * no C runtime at all: the program starts only if the import resolves, and
 * its exit code says whether the call worked.
 *   0  the S2-only day gives heights[0] = 1 and heights[360] = -1 (the S2
 *      wave is at its crest at midnight and in its trough six hours later)
 *      and the sun times are written
 *   1  the heights are wrong     2  the sun times were not written
 */
#include "ebbon.h"

static float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
static float heights[EBBON_MINUTES];

int host_entry(void)
{
    ebbon_date date = {2024, 3, 1};
    ebbon_station station = {35.0f, 30.0f, 135.0f, 0.0f, 0.0f, -1.0f, -1.0f};

    amplitudes[35] = 1.0f; /* S2 */
    ebbon(&date, &station, amplitudes, phase_lags, heights);
    if (heights[0] != 1.0f || heights[360] != -1.0f) return 1;
    if (station.sunrise == -1.0f || station.sunset == -1.0f) return 2;
    return 0;
}
