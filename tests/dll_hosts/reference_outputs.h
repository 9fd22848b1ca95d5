/*
 * Reading the outputs file that ebbon_write_outputs wrote on the x86-64
 * Linux build, and comparing another build's outputs with it bit for bit:
 * the 32- and 64-bit DLLs under wine and the aarch64 library under qemu.
 */
#ifndef REFERENCE_OUTPUTS_H
#define REFERENCE_OUTPUTS_H

#include "ebbon.h"

#include <stdint.h>
#include <stdio.h>

/* One station-day of the file, as bit patterns. */
struct reference_case {
    uint32_t sun[2]; /* sunrise, sunset */
    uint32_t heights[EBBON_MINUTES];
};

/* Differences counted over all station-days compared. */
struct output_differences {
    long heights, sun;
    unsigned long worst_height_ulp;
};

uint32_t float_bits(float f);
float bits_float(uint32_t u);

/* Opens the file and reads its header; prints a FAIL line and gives NULL
 * when it is missing or not a file of STATION_DAY_COUNT station-days. */
FILE *open_reference_outputs(const char *path);

/* Reads case i, which must come next; prints a FAIL line and gives 0 when
 * it is missing, out of order or truncated. */
int read_reference_case(FILE *in, int i, struct reference_case *c);

/* Compares case i's outputs with the file's, prints the first differences
 * (got and want) and adds them to d. */
void compare_with_reference(int i, const float heights[EBBON_MINUTES], const ebbon_station *station,
                            const struct reference_case *c, struct output_differences *d);

/* Prints the totals; gives 1 when anything differed. */
int report_differences(const char *against, const struct output_differences *d);

#endif
