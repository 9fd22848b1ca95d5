/*
 * ebbon.h - tide and sun prediction for one station and one local day.
 *
 * Reference of the library's whole interface: one function, ebbon(), and
 * the two blocks it takes.  Plain C; it compiles as C89 and as C++98 and
 * later, and gives the function C linkage in C++.
 *
 * What one call does
 *   From a date, a station (position and mean level) and the station's 60
 *   harmonic constants, ebbon() fills the 1440 heights of that local day,
 *   one a minute, and writes the times of sunrise and sunset back into the
 *   station block.  Every result is defined to the last bit; a call with the
 *   same arguments gives the same bits whatever calls came before.
 *
 * The zone
 *   Every time here is zone time UTC+9, fixed: the local day runs from
 *   00:00 UTC+9 to 23:59 UTC+9, whatever the station's longitude, and there
 *   is no daylight saving time.  EBBON_ZONE_MINUTES below is that offset,
 *   540 minutes east of UTC.
 *
 * Layout of the blocks (the platform's byte order; little-endian on the
 * 32-bit Windows target):
 *
 *   ebbon_date      12 bytes  year @0, month @4, day @8       (int32, read)
 *   ebbon_station   28 bytes  lat_deg @0, lat_min @4, lon_deg @8,
 *                             lon_min @12, mean_level @16      (float, read)
 *                             sunrise @20, sunset @24          (float, written)
 *   amplitudes      60 floats, read     (height unit)
 *   phase_lags      60 floats, read     (degrees, local phase lag kappa)
 *   heights       1440 floats, written  (height unit), element 60*hour+minute
 *
 * Units and signs
 *   - Latitude is north positive, longitude east positive, each given as a
 *     degrees part and a minutes part; the minutes carry the same sign as
 *     the degrees (35 deg 30 min S is -35, -30; -35 with +30 is 34.5 S).
 *   - The height unit is the caller's: amplitudes, mean_level and heights
 *     share it (centimetres, feet, ...).  mean_level is added to every
 *     height.
 *   - Phase lags are in degrees, referred to the station's meridian and to
 *     zone time: kappa = G + species * east longitude, for a Greenwich epoch
 *     G.  The module applies the nodal corrections and the zone offset.
 *   - sunrise and sunset are minutes after local midnight (UTC+9) with whole
 *     seconds as a fraction: 312.5 is 05:12:30.  They are the moments when
 *     the sun's centre crosses -0.9 degrees of altitude; if it crosses twice
 *     in one direction during the day, the later crossing is given.
 *
 * The -1440 marker
 *   A sunrise or a sunset that does not happen on that local day (midnight
 *   sun, polar night) is written as -1440.0 (EBBON_NO_EVENT below), which
 *   no time of the day can be.  It is the only signal the module gives.
 *
 * What is read and what is written
 *   date, amplitudes, phase_lags and the first five station fields are only
 *   read.  All 1440 heights and the station's sunrise and sunset are written
 *   on every call; their earlier contents are ignored.  The module keeps no
 *   pointer to any block after the call returns.  All five pointers must be
 *   valid and point to blocks of the sizes above; none is checked.  They
 *   may have any alignment: the blocks are read and written byte-wise.
 *
 * Calls may overlap
 *   Every working table of a call lives on that call's own stack; the
 *   module shares nothing between calls but read-only tables and the choice
 *   of instruction set made once when it is loaded, and takes no lock.  Any
 *   number of calls may run at the same time, from any threads (each with
 *   its own output blocks), and each gives the bits it gives alone.  A
 *   call uses up to about 36 KB of its thread's stack.
 *
 * Malformed input
 *   Nothing is validated and nothing is reported, but every input gives a
 *   defined result; none reads past a table, traps or hangs.
 *   - month < 1 counts as January; month > 12 counts as after December
 *     (month 13, day 1 is the day after 31 December).
 *   - A day outside the month continues the count: day 0 of January is
 *     31 December of the year before, day 32 of January is 1 February.
 *   - Every year divisible by 4 is a leap year, without the century rule,
 *     so the calendar is the Gregorian one from 1901 to 2099 only.
 *   - Integer steps on years and days near the int32 limits wrap in two's
 *     complement; a double too large for int32, or a NaN, converted to an
 *     integer gives INT32_MIN.
 *   - A NaN amplitude, phase lag or mean level makes every height NaN; an
 *     infinite one passes into the heights as IEEE arithmetic has it.
 *   - A NaN latitude gives no sunrise and no sunset: both -1440.
 */
#ifndef EBBON_H
#define EBBON_H

/* <stdint.h> is C99's; GCC, Clang and MSVC (2010 and later) provide it
 * whatever the language mode. */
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

/* Civil date of the local day (zone time UTC+9).  Only read. */
typedef struct ebbon_date {
    int32_t year;  /* read: calendar year, e.g. 2024 */
    int32_t month; /* read: 1 = January ... 12 = December */
    int32_t day;   /* read: day of the month, 1 ... 31 */
} ebbon_date;

/* Station block: fields lat_deg .. mean_level are read and never modified;
 * sunrise and sunset are written, their incoming values are ignored. */
typedef struct ebbon_station {
    float lat_deg;    /* read: latitude, degrees part, north positive */
    float lat_min;    /* read: latitude, minutes of arc, sign of lat_deg */
    float lon_deg;    /* read: longitude, degrees part, east positive */
    float lon_min;    /* read: longitude, minutes of arc, sign of lon_deg */
    float mean_level; /* read: mean water level Z0, height unit, added to
                         every height */
    float sunrise;    /* written: minutes after 00:00 UTC+9, or -1440
                         (EBBON_NO_EVENT) */
    float sunset;     /* written: minutes after 00:00 UTC+9, or -1440
                         (EBBON_NO_EVENT) */
} ebbon_station;

/* Layout checks at compile time.  Each typedef declares an array whose size
 * is -1, a compile error, when the size or offset is not the one above.
 * This is on purpose instead of static_assert, which neither C89 nor C++98
 * has; the typedefs declare no object and cost nothing. */
typedef char ebbon_check_date_size[sizeof(ebbon_date) == 12 ? 1 : -1];
typedef char ebbon_check_date_day[offsetof(ebbon_date, day) == 8 ? 1 : -1];
typedef char ebbon_check_station_size[sizeof(ebbon_station) == 28 ? 1 : -1];
typedef char ebbon_check_station_mean[offsetof(ebbon_station, mean_level) == 16 ? 1 : -1];
typedef char ebbon_check_station_sunrise[offsetof(ebbon_station, sunrise) == 20 ? 1 : -1];
typedef char ebbon_check_station_sunset[offsetof(ebbon_station, sunset) == 24 ? 1 : -1];

/* Number of harmonic constituents and of minute heights. */
#define EBBON_CONSTITUENTS 60
#define EBBON_MINUTES 1440

/* The module's zone: minutes from UTC east to zone time UTC+9 (local clock
 * minus UTC).  The local day of a date starts at 00:00 UTC of that date
 * minus this many minutes. */
#define EBBON_ZONE_MINUTES 540

/* The sunrise or sunset written for an event that does not happen on the
 * local day: -1440.0, a float, minutes. */
#define EBBON_NO_EVENT (-1440.0f)

/*
 * ebbon - predict one local day (UTC+9) at one station.
 *
 *   date        read     the civil date of the local day
 *   station     read     lat_deg, lat_min, lon_deg, lon_min, mean_level
 *               written  sunrise, sunset (minutes after midnight, or
 *                        EBBON_NO_EVENT)
 *   amplitudes  read     60 amplitudes H, in constituent order, height unit
 *   phase_lags  read     60 phase lags kappa, degrees, in constituent order,
 *                        referred to the station meridian and to UTC+9
 *   heights     written  1440 heights, height unit: element 60*hour + minute
 *                        is the height at hour:minute UTC+9, mean level
 *                        included
 *
 * No result value, no error: see "Malformed input" above.  Calls may run
 * at the same time from several threads.
 *
 * Constituent order (index 0 to 59): Sa Ssa Mm MSf Mf 2Q1 sigma1 Q1 rho1 O1
 * MP1 M1 chi1 pi1 P1 S1 K1 psi1 phi1 theta1 J1 SO1 OO1 OQ2 MNS2 2N2 mu2 N2
 * nu2 OP2 M2 MKS2 lambda2 L2 T2 S2 R2 K2 MSN2 KJ2 2SM2 MO3 M3 SO3 MK3 SK3
 * MN4 M4 SN4 MS4 MK4 S4 SK4 2MN6 M6 MSN6 2MS6 2MK6 2SM6 MSK6.  A constituent
 * not used is given amplitude 0.
 */
void EBBON_CALL ebbon(const ebbon_date *date, ebbon_station *station, const float *amplitudes, const float *phase_lags,
                      float *heights);

#ifdef __cplusplus
}
#endif

#endif /* EBBON_H */
