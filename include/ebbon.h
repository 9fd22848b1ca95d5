/*
 * ebbon.h - tide and sun prediction for one station and one local day.
 *
 * One function, ebbon(), fills the 1440 minute heights of a local day in
 * zone time UTC+9 from 60 harmonic constants, and writes the times of
 * sunrise and sunset (sun's centre at -0.9 degrees) back into the station
 * block.  The header is plain C and may be included from C or C++.
 *
 * Layout of the blocks (little-endian on the 32-bit Windows target):
 *
 *   ebbon_date      12 bytes  year @0, month @4, day @8       (int32, read)
 *   ebbon_station   28 bytes  lat_deg @0, lat_min @4, lon_deg @8,
 *                             lon_min @12, mean_level @16      (float, read)
 *                             sunrise @20, sunset @24          (float, written)
 *   amplitudes      60 floats, read     (height unit)
 *   phase_lags      60 floats, read     (degrees, local phase lag kappa)
 *   heights       1440 floats, written  (height unit), element 60*hour+minute
 *
 * Conventions:
 *   - latitude is north positive, longitude east positive; the minutes part
 *     carries the same sign as the degrees part (35 deg 30 min S is -35, -30).
 *   - mean_level is added to every height; the height unit is the caller's.
 *   - sunrise and sunset are minutes after local midnight (UTC+9); an event
 *     that does not occur on that local day is reported as -1440.
 *   - the module keeps its working tables at module level, so calls must not
 *     overlap; a host calling from several threads serialises its calls.
 *   - nothing is validated and nothing is reported; every input gives a
 *     defined result (see README, "Malformed input").
 */
#ifndef EBBON_H
#define EBBON_H

#include <stddef.h>
#include <stdint.h>

/* Calling convention of the export: stdcall on 32-bit Windows, the platform
 * default everywhere else. */
#if defined(_WIN32) && !defined(_WIN64)
#define EBBON_CALL __stdcall
#else
#define EBBON_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Civil date of the local day (zone time UTC+9). */
typedef struct ebbon_date {
    int32_t year;   /* calendar year, e.g. 2024 */
    int32_t month;  /* 1 = January ... 12 = December */
    int32_t day;    /* day of the month, 1 ... 31 */
} ebbon_date;

/* Station block: fields lat_deg .. mean_level are read and never modified;
 * sunrise and sunset are written, their incoming values are ignored. */
typedef struct ebbon_station {
    float lat_deg;     /* latitude, degrees part, north positive */
    float lat_min;     /* latitude, minutes of arc, same sign as lat_deg */
    float lon_deg;     /* longitude, degrees part, east positive */
    float lon_min;     /* longitude, minutes of arc, same sign as lon_deg */
    float mean_level;  /* mean water level Z0, height unit */
    float sunrise;     /* out: minutes after local midnight, or -1440 */
    float sunset;      /* out: minutes after local midnight, or -1440 */
} ebbon_station;

/* Size and layout checks that hold in C89 and C++98 alike: an array of
 * negative size does not compile. */
typedef char ebbon_check_date_size[sizeof(ebbon_date) == 12 ? 1 : -1];
typedef char ebbon_check_date_day[offsetof(ebbon_date, day) == 8 ? 1 : -1];
typedef char ebbon_check_station_size[sizeof(ebbon_station) == 28 ? 1 : -1];
typedef char ebbon_check_station_mean[offsetof(ebbon_station, mean_level) == 16 ? 1 : -1];
typedef char ebbon_check_station_sunrise[offsetof(ebbon_station, sunrise) == 20 ? 1 : -1];
typedef char ebbon_check_station_sunset[offsetof(ebbon_station, sunset) == 24 ? 1 : -1];

/* Number of harmonic constituents and of minute heights. */
#define EBBON_CONSTITUENTS 60
#define EBBON_MINUTES 1440

/*
 * ebbon - predict one local day at one station.
 *
 *   date        in   civil date of the local day (UTC+9)
 *   station     in/out  position and mean level in; sunrise, sunset out
 *   amplitudes  in   60 amplitudes H, in constituent order, height unit
 *   phase_lags  in   60 phase lags kappa, degrees, referred to the station
 *                    meridian and to zone time UTC+9
 *   heights     out  1440 heights, element 60*hour + minute
 *
 * Constituent order: Sa Ssa Mm MSf Mf 2Q1 sigma1 Q1 rho1 O1 MP1 M1 chi1 pi1
 * P1 S1 K1 psi1 phi1 theta1 J1 SO1 OO1 OQ2 MNS2 2N2 mu2 N2 nu2 OP2 M2 MKS2
 * lambda2 L2 T2 S2 R2 K2 MSN2 KJ2 2SM2 MO3 M3 SO3 MK3 SK3 MN4 M4 SN4 MS4 MK4
 * S4 SK4 2MN6 M6 MSN6 2MS6 2MK6 2SM6 MSK6.
 */
void EBBON_CALL ebbon(const ebbon_date *date, ebbon_station *station,
                      const float *amplitudes, const float *phase_lags,
                      float *heights);

#ifdef __cplusplus
}
#endif

#endif /* EBBON_H */
