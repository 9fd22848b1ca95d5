#include "station_days.h"

#include <stdint.h>
#include <stdio.h>

struct station_day {
    const char *name;
    int32_t year, month, day;
    float lat_deg, lat_min, lon_deg, lon_min, mean_level;
    uint32_t seed; /* harmonic constants; 0 means all amplitudes zero */
};

/* Dates across the leap-year rule and the year's ends, stations in all four
 * quadrants, polar days and nights (no sunset, no sunrise), and meridians
 * far from the zone's. */
static const struct station_day named[STATION_DAY_NAMED] = {
    {"kobe-like_2024-03-01", 2024, 3, 1, 34.0f, 41.0f, 135.0f, 11.0f, 100.0f, 1},
    {"leap-day_2000-02-29", 2000, 2, 29, 35.0f, 30.0f, 135.0f, 0.0f, 100.0f, 2},
    {"no-century-rule_2100-03-01", 2100, 3, 1, 35.0f, 30.0f, 135.0f, 0.0f, 100.0f, 3},
    {"common-year-end_2023-12-31", 2023, 12, 31, 43.0f, 4.0f, 141.0f, 20.0f, 150.25f, 4},
    {"leap-year-end_2024-12-31", 2024, 12, 31, 26.0f, 13.0f, 127.0f, 40.0f, 80.5f, 5},
    {"first-year_1901-01-01", 1901, 1, 1, 33.0f, 57.0f, 130.0f, 56.0f, 120.0f, 6},
    {"last-year_2099-12-31", 2099, 12, 31, 33.0f, 57.0f, 130.0f, 56.0f, 120.0f, 7},
    {"south-east_2024-07-15", 2024, 7, 15, -33.0f, -51.0f, 151.0f, 13.0f, -50.5f, 8},
    {"north-west_2019-10-05", 2019, 10, 5, 40.0f, 42.0f, -74.0f, -1.0f, 0.0f, 9},
    {"south-west_1987-05-20", 1987, 5, 20, -54.0f, -48.0f, -68.0f, -18.0f, 200.0f, 10},
    {"polar-day_2024-06-21", 2024, 6, 21, 78.0f, 13.0f, 15.0f, 38.0f, 90.0f, 11},
    {"polar-night_2024-12-21", 2024, 12, 21, 78.0f, 13.0f, 15.0f, 38.0f, 90.0f, 12},
    {"equator-greenwich_1970-01-01", 1970, 1, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 13},
    {"mean-level-only_2030-08-31", 2030, 8, 31, 35.0f, 30.0f, 179.0f, 59.0f, 123.125f, 0},
};

static uint32_t next_random(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

/* Case i: a named one, or one made from i (its name is valid until the next
 * call).  Positions in whole minutes of
 * arc, latitudes to 70 degrees (beyond, days without sunrise or sunset come
 * from the named cases), mean levels in quarters. */
static struct station_day station_day(int i)
{
    static char name[32];
    struct station_day c;
    uint32_t state = (uint32_t)i * 40503u + 7u;
    int32_t lat, lon;

    if (i < STATION_DAY_NAMED) return named[i];
    snprintf(name, sizeof name, "generated-%d", i - STATION_DAY_NAMED);
    c.name = name;
    c.year = 1901 + (int32_t)(next_random(&state) % 199u);
    c.month = 1 + (int32_t)(next_random(&state) % 12u);
    c.day = 1 + (int32_t)(next_random(&state) % 28u);
    lat = (int32_t)(next_random(&state) % (2u * 70u * 60u + 1u)) - 70 * 60;
    lon = (int32_t)(next_random(&state) % (2u * 180u * 60u)) - 180 * 60;
    c.lat_deg = (float)(lat / 60);
    c.lat_min = (float)(lat % 60);
    c.lon_deg = (float)(lon / 60);
    c.lon_min = (float)(lon % 60);
    c.mean_level = (float)(next_random(&state) % 2000u) * 0.25f;
    c.seed = 100u + (uint32_t)i;
    return c;
}

const char *station_day_name(int i) { return station_day(i).name; }

void station_day_inputs(int i, ebbon_date *date, ebbon_station *station, float amplitudes[EBBON_CONSTITUENTS],
                        float phase_lags[EBBON_CONSTITUENTS])
{
    const struct station_day day = station_day(i);
    const struct station_day *c = &day;
    uint32_t state = c->seed * 2654435761u;
    int k;

    date->year = c->year;
    date->month = c->month;
    date->day = c->day;
    station->lat_deg = c->lat_deg;
    station->lat_min = c->lat_min;
    station->lon_deg = c->lon_deg;
    station->lon_min = c->lon_min;
    station->mean_level = c->mean_level;
    station->sunrise = 12345.0f;
    station->sunset = -6789.0f;

    /* Constants from integers scaled by powers of two, so that every value
     * is exact in float and the same on any compiler: amplitudes 0 to 128,
     * phase lags -360 to 720 degrees (the module must take any angle). */
    for (k = 0; k < EBBON_CONSTITUENTS; k++) {
        uint32_t a = next_random(&state) % (1u << 20);
        uint32_t p = next_random(&state) % (1080u * 1024u);
        amplitudes[k] = c->seed == 0 ? 0.0f : (float)a * (1.0f / 8192.0f);
        phase_lags[k] = (float)p * (1.0f / 1024.0f) - 360.0f;
    }
}
