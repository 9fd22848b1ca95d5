/*
 * Setting up and checking one golden station-day (golden_days.h).
 */
#include "golden_days.h"

#include <stdio.h>
#include <string.h>

/* Turns a golden day's stored bit patterns into the float blocks of a call, and afterwards turns
   the call's outputs back into bits to count mismatches. Inputs are filled before the call and
   outputs compared after it, against the same golden day. Both directions copy bytes with memcpy,
   so no value is rounded and no aliasing rule is broken. */
static float from_bits(uint32_t u)
{
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}

static uint32_t to_bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}

void golden_day_inputs(const struct golden_day *g, ebbon_date *date, ebbon_station *station,
                       float amplitudes[EBBON_CONSTITUENTS], float phase_lags[EBBON_CONSTITUENTS])
{
    int i;

    date->year = g->date[0];
    date->month = g->date[1];
    date->day = g->date[2];
    station->lat_deg = from_bits(g->station[0]);
    station->lat_min = from_bits(g->station[1]);
    station->lon_deg = from_bits(g->station[2]);
    station->lon_min = from_bits(g->station[3]);
    station->mean_level = from_bits(g->station[4]);
    /* A sun time the call leaves unwritten keeps this pattern, so it counts as a difference unless
       the golden bits are the same. */
    station->sunrise = from_bits(0x7fa00001u);
    station->sunset = from_bits(0x7fa00001u);
    for (i = 0; i < EBBON_CONSTITUENTS; i++) {
        amplitudes[i] = from_bits(g->amplitudes[i]);
        phase_lags[i] = from_bits(g->phase_lags[i]);
    }
}

/* One value against its golden bits; prints it while `*shown` lasts. */
static long differs(const struct golden_day *g, const char *what, int minute, float got, uint32_t want, int *shown)
{
    /* Bits, not values, decide: -0.0 (0x80000000) differs from +0.0, while a NaN matches its own
       pattern. */
    if (to_bits(got) == want) return 0;
    if (*shown > 0) {
        --*shown;
        /* A negative minute marks a value without an index. */
        if (minute >= 0)
            printf("  case %d %s[%d]: got %08lx (%.9g), want %08lx (%.9g)\n", g->number, what, minute,
                   (unsigned long)to_bits(got), (double)got, (unsigned long)want, (double)from_bits(want));
        else
            printf("  case %d %s: got %08lx (%.9g), want %08lx (%.9g)\n", g->number, what, (unsigned long)to_bits(got),
                   (double)got, (unsigned long)want, (double)from_bits(want));
    }
    return 1;
}

long golden_day_differences(const struct golden_day *g, const ebbon_station *station,
                            const float heights[EBBON_MINUTES], int shown)
{
    long n = 0;
    int m;

    n += differs(g, "sunrise", -1, station->sunrise, g->sunrise, &shown);
    n += differs(g, "sunset", -1, station->sunset, g->sunset, &shown);
    /* The print allowance is shared: with shown 4 and both sun times wrong, two heights at most
       are printed, yet every mismatch is counted. */
    for (m = 0; m < EBBON_MINUTES; m++) n += differs(g, "heights", m, heights[m], g->heights[m], &shown);
    return n;
}
