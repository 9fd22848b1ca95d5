/* ebbon_demo.c - a minimal host: one local day (UTC+9) at Apra Harbor, Guam,
 * with hourly heights and the sun times.
 *
 * Harmonic constants: NOAA CO-OPS station 1630000 (public domain), in feet
 * with Greenwich epochs G.  The module takes amplitudes in any unit and phase
 * lags referred to the station meridian, kappa = G + species * east longitude,
 * so the demo converts feet to centimetres and G to kappa.
 *
 * Usage: ebbon_demo [YYYY-MM-DD]        (default 2024-03-01)
 */
#include <inttypes.h>
#include <math.h>
#include <stdio.h>

#include "ebbon.h"

struct constant {
    int index;
    int species;
    double amplitude_ft;
    double epoch_g;
};

/* Constituent index and species in the module's order. */
static const struct constant apra_harbor[] = {
    {0, 0, 0.23, 103.6},  /* SA */
    {2, 0, 0.03, 355.5},  /* MM */
    {4, 0, 0.03, 18.0},   /* MF */
    {5, 1, 0.01, 27.1},   /* 2Q1 */
    {7, 1, 0.08, 36.8},   /* Q1 */
    {8, 1, 0.02, 36.1},   /* RHO1 */
    {9, 1, 0.38, 43.6},   /* O1 */
    {11, 1, 0.03, 83.6},  /* M1 */
    {14, 1, 0.18, 66.4},  /* P1 */
    {15, 1, 0.02, 236.1}, /* S1 */
    {16, 1, 0.53, 64.7},  /* K1 */
    {20, 1, 0.03, 85.9},  /* J1 */
    {22, 1, 0.02, 101.6}, /* OO1 */
    {25, 2, 0.02, 245.2}, /* 2N2 */
    {26, 2, 0.01, 266.4}, /* MU2 */
    {27, 2, 0.16, 276.5}, /* N2 */
    {28, 2, 0.03, 278.3}, /* NU2 */
    {30, 2, 0.72, 291.4}, /* M2 */
    {32, 2, 0.01, 328.7}, /* LDA2 */
    {33, 2, 0.02, 319.5}, /* L2 */
    {34, 2, 0.02, 308.4}, /* T2 */
    {35, 2, 0.18, 306.7}, /* S2 */
    {36, 2, 0.01, 68.5},  /* R2 */
    {37, 2, 0.05, 304.4}, /* K2 */
    {47, 4, 0.01, 155.0}, /* M4 */
    {49, 4, 0.01, 212.4}, /* MS4 */
};

int main(int argc, char **argv) {
    ebbon_date date = {2024, 3, 1};
    ebbon_station station = {13.0f, 26.604f, 144.0f, 39.384f, 41.7576f, 0.0f, 0.0f};
    const double longitude = 144.6564;
    float amplitudes[EBBON_CONSTITUENTS] = {0};
    float phase_lags[EBBON_CONSTITUENTS] = {0};
    float heights[EBBON_MINUTES];
    size_t i;
    int hour;

    if (argc > 1 && sscanf(argv[1], "%" SCNd32 "-%" SCNd32 "-%" SCNd32, &date.year, &date.month, &date.day) != 3) {
        fprintf(stderr, "usage: %s [YYYY-MM-DD]\n", argv[0]);
        return 2;
    }
    for (i = 0; i < sizeof apra_harbor / sizeof apra_harbor[0]; ++i) {
        const struct constant *c = &apra_harbor[i];
        amplitudes[c->index] = (float)(c->amplitude_ft * 30.48);
        phase_lags[c->index] = (float)fmod(c->epoch_g + c->species * longitude, 360.0);
    }

    ebbon(&date, &station, amplitudes, phase_lags, heights);

    printf("Apra Harbor, Guam  13 26.604'N 144 39.384'E  %04d-%02d-%02d  UTC+9\n", (int)date.year, (int)date.month,
           (int)date.day);
    printf("sunrise %.4f min  sunset %.4f min after midnight\n", station.sunrise, station.sunset);
    for (hour = 0; hour < 24; ++hour) {
        printf("%02d:00  %8.3f cm\n", hour, heights[60 * hour]);
    }
    return 0;
}
