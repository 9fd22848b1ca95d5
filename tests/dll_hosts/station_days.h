/*
 * The station-days that the Linux build and the Windows DLL both predict,
 * so that their outputs can be compared bit for bit.
 */
#ifndef STATION_DAYS_H
#define STATION_DAYS_H

#include "ebbon.h"

/* The named cases of station_days.c, then generated ones: random dates of
 * 1901 to 2099 at random positions. */
#define STATION_DAY_NAMED 14
#ifndef STATION_DAY_GENERATED
#define STATION_DAY_GENERATED 200
#endif
#define STATION_DAY_COUNT (STATION_DAY_NAMED + STATION_DAY_GENERATED)

/* Name of case i (no spaces), for the outputs file and for messages. */
const char *station_day_name(int i);

/* Fills the inputs of case i; the station's sunrise and sunset fields get
 * values the call must overwrite. */
void station_day_inputs(int i, ebbon_date *date, ebbon_station *station, float amplitudes[EBBON_CONSTITUENTS],
                        float phase_lags[EBBON_CONSTITUENTS]);

#endif
