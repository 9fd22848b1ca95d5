/*
 * ebbon_compare_outputs FILE: predicts every station-day of station_days.c
 * with this build's shared library and compares the outputs bit for bit
 * with FILE, the one that ebbon_write_outputs wrote on the x86-64 Linux
 * build.  Run by the cross builds for other Linux processors (aarch64
 * under qemu), whose library must give the very same bits.
 */
#include "reference_outputs.h"
#include "station_days.h"

int main(int argc, char **argv)
{
    static float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
    static float heights[EBBON_MINUTES];
    static struct reference_case reference;
    struct output_differences differences = {0, 0, 0};
    FILE *in;
    int i;

    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    if (!(in = open_reference_outputs(argv[1]))) return 1;
    for (i = 0; i < STATION_DAY_COUNT; i++) {
        ebbon_date date;
        ebbon_station station;
        station_day_inputs(i, &date, &station, amplitudes, phase_lags);
        ebbon(&date, &station, amplitudes, phase_lags, heights);
        if (!read_reference_case(in, i, &reference)) return 1;
        compare_with_reference(i, heights, &station, &reference, &differences);
    }
    fclose(in);
    if (report_differences("x86-64 Linux", &differences)) {
        printf("FAIL outputs differ from the x86-64 Linux build's\n");
        return 1;
    }
    printf("all outputs equal bit for bit\n");
    return 0;
}
