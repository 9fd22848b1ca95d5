/* polar_day.c - the days without a sunrise or a sunset, and the mean level.
 *
 * At 78 13' N, 15 39' E the sun stays below the horizon on 15 December and
 * above it on 21 June.  Neither day has a sunrise or a sunset, so both are
 * reported as -1440.  All amplitudes are 0, so every one of the 1440
 * heights is the mean level, exactly.  The position and the mean level in
 * the station block are only read and must come back unchanged.  Exits 0
 * when every check holds.
 */
#include <stdio.h>

#include "ebbon.h"

static int check(const char *what, double got, double want) {
    if (got == want) {
        return 0;
    }
    printf("FAIL  %-22s got %.9g want %.9g\n", what, got, want);
    return 1;
}

static int polar_day(int month, int day) {
    ebbon_date date;
    ebbon_station station = {78.0f, 13.0f, 15.0f, 39.0f, 1.25f, 123.0f, 456.0f};
    float amplitudes[EBBON_CONSTITUENTS] = {0};
    float phase_lags[EBBON_CONSTITUENTS] = {0};
    float heights[EBBON_MINUTES];
    int failures = 0;
    int i;

    date.year = 2024;
    date.month = month;
    date.day = day;
    for (i = 0; i < EBBON_MINUTES; ++i) {
        heights[i] = -999.0f; /* every element must be overwritten */
    }
    ebbon(&date, &station, amplitudes, phase_lags, heights);

    failures += check("sunrise", station.sunrise, -1440.0);
    failures += check("sunset", station.sunset, -1440.0);
    failures += check("lat_deg (read only)", station.lat_deg, 78.0);
    failures += check("lat_min (read only)", station.lat_min, 13.0);
    failures += check("lon_deg (read only)", station.lon_deg, 15.0);
    failures += check("lon_min (read only)", station.lon_min, 39.0);
    failures += check("mean_level (read only)", station.mean_level, 1.25);
    for (i = 0; i < EBBON_MINUTES; ++i) {
        if (check("height", heights[i], 1.25)) {
            printf("      at minute %d\n", i);
            ++failures;
            break;
        }
    }
    printf("%s  2024-%02d-%02d  sunrise %g  sunset %g  height %g\n", failures == 0 ? "ok  " : "FAIL", month, day,
           station.sunrise, station.sunset, heights[0]);
    return failures;
}

int main(void) {
    int failures = polar_day(12, 15) + polar_day(6, 21);
    return failures == 0 ? 0 : 1;
}
