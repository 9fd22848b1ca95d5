/* s2_day.c - one day of a single constituent, checked to the last bit.
 *
 * S2 alone, amplitude 1, phase lag 0, at a station on the meridian 135 E on
 * 1 March 2024.  S2 runs at 30 degrees an hour and follows the mean sun;
 * the zone time UTC+9 is the mean solar time of 135 E, so S2's phase
 * argument at local midnight is 0 and the height at t hours is cos(30 t):
 * exactly +1 at 00:00 and 12:00 and exactly -1 at 06:00 and 18:00 above the
 * mean level.  Exits 0 when every check holds.
 */
#include <stdio.h>

#include "ebbon.h"

static int check(const char *what, double got, double want) {
    if (got == want) {
        printf("ok    %-14s %.9g\n", what, got);
        return 0;
    }
    printf("FAIL  %-14s got %.9g want %.9g\n", what, got, want);
    return 1;
}

int main(void) {
    ebbon_date date = {2024, 3, 1};
    ebbon_station station = {35.0f, 30.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float amplitudes[EBBON_CONSTITUENTS] = {0};
    float phase_lags[EBBON_CONSTITUENTS] = {0};
    float heights[EBBON_MINUTES];
    int failures = 0;

    amplitudes[35] = 1.0f; /* S2 */
    ebbon(&date, &station, amplitudes, phase_lags, heights);

    failures += check("height 00:00", heights[0], 1.0);
    failures += check("height 06:00", heights[6 * 60], -1.0);
    failures += check("height 12:00", heights[12 * 60], 1.0);
    failures += check("height 18:00", heights[18 * 60], -1.0);
    printf("sunrise %.4f  sunset %.4f  (minutes after midnight, UTC+9)\n", station.sunrise, station.sunset);
    if (!(station.sunrise > 300.0f && station.sunrise < station.sunset && station.sunset < 1140.0f)) {
        printf("FAIL  sun times not between 05:00 and 19:00 in order\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
