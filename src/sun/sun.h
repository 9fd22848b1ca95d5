// sun.h - the sun subsystem: a compact solar model (Kepler orbit, fixed
// obliquity, linear sidereal time) and the search for sunrise and sunset.
//
// Angles are radians inside the solar model; the subsystem's own degree-to-
// radian factor is sun_deg_to_rad = 3.1415926 / 180.  Hours passed to the
// model are Universal Time from 0h UT of the civil date; the search works in
// local zone time UTC+9.
#ifndef EBBON_SUN_SUN_H
#define EBBON_SUN_SUN_H

#include <cstdint>

#include "ebbon.h"

namespace eb {

extern const double sun_deg_to_rad;  // 3.1415926 / 180
extern const double sun_obliquity;   // 23.44 * sun_deg_to_rad, radians

struct site_position {
    double latitude;   // north positive; degrees or radians as each routine says
    double longitude;  // east positive
};

struct ecliptic_coords {
    double ecl_latitude;   // radians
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

// Crossing times as fractions of the local day; -1.0 where none was found.
struct rise_set_fractions {
    double rise;
    double set;
};

struct bracket_point {
    double hour;   // UT hours from 0h UT of the civil date
    double value;  // altitude_offset at that hour, radians
};

// Broken-down time; as a date only day_of_month, months_since_january and
// years_since_1900 are used, as a clock only seconds, minutes and hours.
struct calendar_time {
    int32_t seconds;
    int32_t minutes;
    int32_t hours;
    int32_t day_of_month;
    int32_t months_since_january;
    int32_t years_since_1900;
    int32_t day_of_week;
    int32_t day_of_year;
    int32_t daylight_saving;
};

// Upper bound on the Kepler iteration's steps; a finite argument needs 2-6.
constexpr int kepler_step_limit = 50;
// Upper bound on the false-position steps of refine_crossing.
constexpr int refine_step_limit = 200;

// Solar position and altitude.
double delta_t_minutes(int32_t year);
double julian_centuries(int32_t year, int32_t month, int32_t day, double hour);
ecliptic_coords sun_ecliptic(double t);
equatorial_coords ecliptic_to_equatorial(ecliptic_coords ecl);
double sun_altitude(site_position site, double t, double delta_t, double hour,
                    equatorial_coords sun);
double altitude_offset(int32_t year, int32_t month, int32_t day, site_position site,
                       double target, double hour);

// Sunrise and sunset search.
double refine_crossing(int32_t year, int32_t month, int32_t day, site_position site,
                       double target, bracket_point lower, bracket_point upper);
double refine_crossing_counted(int32_t year, int32_t month, int32_t day, site_position site,
                               double target, bracket_point lower, bracket_point upper,
                               int *steps);
rise_set_fractions scan_crossings(int32_t year, int32_t month, int32_t day,
                                  site_position site, double target, double zone);
rise_set_fractions rise_set_for_altitude(calendar_time date, site_position site,
                                         double target_deg, double zone);
rise_set_fractions rise_set(calendar_time date, site_position site, double zone);
rise_set_fractions rise_set_low(calendar_time date, site_position site, double zone);
calendar_time day_fraction_to_clock(double fraction);
void sun_clock_times(const ebbon_date *date, double latitude, double longitude,
                     sun_clock *sunrise, sun_clock *sunset);
float clock_minutes(sun_clock clock);

// The sun's day: the date searched and the two clocks found, owned by the
// caller of the search (the entry keeps it on its stack).
struct sun_day {
    ebbon_date sun_date;
    sun_clock sunrise_clock;
    sun_clock sunset_clock;
};

void sun_times(sun_day &sun, const int32_t *year, const int32_t *month, const int32_t *day,
               const double *latitude, const double *longitude,
               float *sunrise, float *sunset);

}  // namespace eb

#endif
