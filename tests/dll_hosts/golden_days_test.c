/*
 * ebbon_golden_days: every golden station-day (golden_days.h) through this
 * build's shared library (on Windows ebbon.dll, linked through its import
 * library): each bit of every height and of both sun times must be the
 * golden one.  Prints each differing case with its first differences, got
 * and want in full.
 */
#include "golden_days.h"

#include <stdio.h>

int main(void)
{
    static float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
    static float heights[EBBON_MINUTES];
    long total = 0;
    int failed = 0, i;

    for (i = 0; i < golden_day_count; i++) {
        const struct golden_day *g = &golden_days[i];
        ebbon_date date;
        ebbon_station station;
        long n;

        golden_day_inputs(g, &date, &station, amplitudes, phase_lags);
        ebbon(&date, &station, amplitudes, phase_lags, heights);
        n = golden_day_differences(g, &station, heights, 0);
        if (n != 0) {
            printf("FAIL case %d (%s, %d-%02d-%02d): %ld of %d values differ\n", g->number, g->note, (int)g->date[0],
                   (int)g->date[1], (int)g->date[2], n, EBBON_MINUTES + 2);
            golden_day_differences(g, &station, heights, 4);
            failed++;
            total += n;
        }
    }
    if (failed) {
        printf("FAIL %d of %d golden station-days differ (%ld values)\n", failed, golden_day_count, total);
        return 1;
    }
    printf("all %d golden station-days equal bit for bit\n", golden_day_count);
    return 0;
}
