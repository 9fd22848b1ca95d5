// sun.h - the sun subsystem: a compact solar model (Kepler orbit, fixed
// obliquity, linear sidereal time) and the search for sunrise and sunset.
//
// Angles are radians inside the solar model; the subsystem's own degree-to-
// radian factor is sun_deg_to_rad = 3.1415926 / 180, applied once, where a
// search record is made.  Hours passed to the model are Universal Time from
// 0h UT of the civil date; the search scans the hours of a local day.
#ifndef EBBON_SUN_SUN_H
#define EBBON_SUN_SUN_H

#include <cstdint>

namespace eb {

extern const double sun_deg_to_rad;  // 3.1415926 / 180
extern const double sun_obliquity;   // 23.44 * sun_deg_to_rad, radians

// Sunrise and sunset: the moments the sun's centre crosses this altitude,
// degrees.
constexpr double sunrise_altitude_deg = -0.9;

// A civil date: year, month 1..12, day of the month (unchecked).
struct civil_date {
    int32_t year;
    int32_t month;
    int32_t day;
};

// One search for the crossings of a target altitude during one local day,
// made once (sun_search_at) and passed by reference down the whole search,
// with what every evaluation of the altitude would otherwise compute again.
struct sun_search {
    civil_date date;   // civil date of the local day
    double latitude;   // radians, north positive
    double longitude;  // radians, east positive
    double target;     // the altitude crossed, radians
    double zone;       // the local day's zone, hours east of UT
    // Made from the above by sun_search_at:
    double day_number;     // D of the date (julian_centuries)
    double delta_t_hours;  // TT - UT of the date's year, hours: minutes / 60
    double ut_lag;         // TT - UT in centuries: minutes / 1440 / 36525
    double sin_latitude, cos_latitude;
    double sin_obliquity, cos_obliquity;  // of sun_obliquity
};

// The sun's ecliptic latitude is 0 in this model; only its longitude is
// kept.
struct ecliptic_coords {
    double ecl_longitude;  // radians, (-pi, pi]
};

struct equatorial_coords {
    double right_ascension;  // radians, (-pi, pi]
    double declination;      // radians, [-pi/2, pi/2]
};

// Clock time of a sun event in zone time; hour -24, minute 0, second 0 when
// the event does not occur that day.
struct sun_clock {
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// The day's two events: the last upward (rise) and the last downward (set)
// crossing, as fractions of the local day; -1.0 where none was found.
struct rise_set_fractions {
    double rise;
    double set;
};

struct bracket_point {
    double hour;   // UT hours from 0h UT of the civil date
    double value;  // altitude_offset at that hour, radians
};

// The sun's record of one day: the date searched and the two clocks found,
// owned by whoever asks (the entry keeps it on its stack).
struct sun_day {
    civil_date sun_date;
    sun_clock sunrise_clock;
    sun_clock sunset_clock;
};

// Upper bound on the Kepler iteration's steps; a finite argument needs 2-6.
constexpr int kepler_step_limit = 50;
// Upper bound on the false-position steps of refine_crossing.
constexpr int refine_step_limit = 200;

// Solar position and altitude.
double delta_t_minutes(int32_t year);
double day_number(int32_t year, int32_t month, int32_t day);
double centuries_from_day(double day_number, double delta_t_hours, double hour);
double julian_centuries(int32_t year, int32_t month, int32_t day, double hour);
ecliptic_coords sun_ecliptic(double t);
equatorial_coords ecliptic_to_equatorial(const sun_search &search, ecliptic_coords ecl);
double sun_altitude(const sun_search &search, double t, double hour, equatorial_coords sun);
double altitude_offset(const sun_search &search, double hour);

// Sunrise and sunset search.
sun_search sun_search_at(civil_date date, double latitude, double longitude, double target, double zone);
sun_search make_sun_search(civil_date date, double latitude_deg, double longitude_deg, double target_deg, double zone);
double refine_crossing(const sun_search &search, bracket_point lower, bracket_point upper, int *steps);
rise_set_fractions rise_set(const sun_search &search);
sun_clock day_fraction_clock(double fraction);
float clock_minutes(sun_clock clock);
void sun_clock_times(sun_day &sun, double latitude, double longitude);
void sun_times(sun_day &sun, const int32_t *year, const int32_t *month, const int32_t *day, const double *latitude,
               const double *longitude, float *sunrise, float *sunset);

}  // namespace eb

#endif
