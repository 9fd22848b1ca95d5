/*
 * The golden station-days: inputs and outputs of the export computed by an
 * independent implementation of the module, every float as its IEEE
 * binary32 bits (tests/data/golden/days.jsonl, made into C by
 * golden_days_source.cmake).  Every build must reproduce every bit.
 */
#ifndef GOLDEN_DAYS_H
#define GOLDEN_DAYS_H

#include "ebbon.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct golden_day {
    int number;          /* the file's case number */
    const char *note;    /* what the case exercises */
    int32_t date[3];     /* year, month, day of the UTC+9 day */
    uint32_t station[5]; /* lat_deg, lat_min, lon_deg, lon_min, mean_level */
    uint32_t amplitudes[EBBON_CONSTITUENTS];
    uint32_t phase_lags[EBBON_CONSTITUENTS];
    uint32_t sunrise, sunset;
    uint32_t heights[EBBON_MINUTES];
};

extern const int golden_day_count;
extern const struct golden_day golden_days[];

/* The call's blocks for day g; sunrise and sunset get a signalling NaN
 * that the call must overwrite. */
void golden_day_inputs(const struct golden_day *g, ebbon_date *date, ebbon_station *station,
                       float amplitudes[EBBON_CONSTITUENTS], float phase_lags[EBBON_CONSTITUENTS]);

/* Compares one call's outputs with day g's, prints up to `shown` differing
 * values (got and want, bits and value), and gives the number of differing
 * values (heights and sun times). */
long golden_day_differences(const struct golden_day *g, const ebbon_station *station,
                            const float heights[EBBON_MINUTES], int shown);

#ifdef __cplusplus
}
#endif

#endif
