/*
 * ebbon_write_outputs FILE: predicts every station-day of station_days.c
 * with this build's library and writes the outputs as bit patterns, for the
 * Windows host test to compare against.
 *
 * Format, all numbers as 8 hex digits of the float's bits:
 *   ebbon-outputs <count>
 *   case <index> <name>
 *   sun <sunrise> <sunset>
 *   heights <1440 words>
 */
#include "reference_outputs.h"
#include "station_days.h"

int main(int argc, char **argv)
{
    static float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
    static float heights[EBBON_MINUTES];
    FILE *out;
    int i, m;

    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    fprintf(out, "ebbon-outputs %d\n", STATION_DAY_COUNT);
    for (i = 0; i < STATION_DAY_COUNT; i++) {
        ebbon_date date;
        ebbon_station station;
        station_day_inputs(i, &date, &station, amplitudes, phase_lags);
        ebbon(&date, &station, amplitudes, phase_lags, heights);
        fprintf(out, "case %d %s\nsun %08lx %08lx\nheights", i, station_day_name(i),
                (unsigned long)float_bits(station.sunrise), (unsigned long)float_bits(station.sunset));
        for (m = 0; m < EBBON_MINUTES; m++)
            fprintf(out, "%s%08lx", m % 8 == 0 ? "\n" : " ", (unsigned long)float_bits(heights[m]));
        fprintf(out, "\n");
    }
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 1;
    }
    printf("wrote %d station-days to %s\n", STATION_DAY_COUNT, argv[1]);
    return 0;
}
