/*
 * The station-days that the Linux build and the Windows DLL both predict,
 * so that their outputs can be compared bit for bit.
 */
#ifndef STATION_DAYS_H
#define STATION_DAYS_H

#include "ebbon.h"

#define STATION_DAY_COUNT 14

/* Name of case i (no spaces), for the outputs file and for messages. */
const char *station_day_name(int i);

/* Fills the inputs of case i; the station's sunrise and sunset fields get
 * values the call must overwrite. */
void station_day_inputs(int i, ebbon_date *date, ebbon_station *station,
                        float amplitudes[EBBON_CONSTITUENTS],
                        float phase_lags[EBBON_CONSTITUENTS]);

#endif
