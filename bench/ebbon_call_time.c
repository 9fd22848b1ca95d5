/* ebbon_call_time.c - time of one ebbon() call through the library as a
 * host links it (libebbon.so, or ebbon.dll on Windows), for comparing two
 * builds of the library: the fastest of 9 rounds of 200 calls, printed as
 * microseconds per call.  The station-day is the benchmark's.
 *
 * Usage: ebbon_call_time
 */
#include <stdio.h>

#include "ebbon.h"

#if defined(_WIN32)
#include <windows.h>
static double seconds(void) {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart / (double)f.QuadPart;
}
#else
#include <time.h>
static double seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}
#endif

int main(void) {
    ebbon_date date = {2024, 3, 1};
    ebbon_station station = {13.0f, 26.0f, 144.0f, 39.0f, 50.0f, 0.0f, 0.0f};
    float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
    static float heights[EBBON_MINUTES];
    double best = 1e30;
    int i, round;

    for (i = 0; i < EBBON_CONSTITUENTS; i++) {
        amplitudes[i] = 1.0f / (float)(1 + i % 20);
        phase_lags[i] = (float)((i * 137) % 360);
    }
    for (round = 0; round < 9; round++) {
        double t0 = seconds(), t;
        for (i = 0; i < 200; i++) ebbon(&date, &station, amplitudes, phase_lags, heights);
        t = (seconds() - t0) / 200.0;
        if (t < best) best = t;
    }
    printf("%.1f us per call (heights[0] %.9g, sunrise %.9g)\n", best * 1e6, heights[0], station.sunrise);
    return 0;
}
