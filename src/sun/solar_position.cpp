// solar_position.cpp - position and altitude of the sun.
//
// Time in Julian centuries of TT from J2000.0 with a linear Delta T; the
// sun's ecliptic longitude from a Kepler orbit (e = 0.0167, perihelion moving
// linearly); equatorial coordinates with a fixed obliquity of 23.44 degrees;
// Greenwich mean sidereal time from a linear formula; altitude from the hour
// angle.  No nutation, aberration, parallax or refraction.  All angles are
// radians.
#include <cmath>

#include "common/abs_double.h"
#include "common/int32_ops.h"
#include "math/arctangent.h"
#include "math/cosine.h"
#include "math/sine.h"
#include "sun/sun.h"

namespace eb {

// Both are constant-initialised, in this order, before any code runs.
const double sun_deg_to_rad = 3.1415926 / 180.0;
const double sun_obliquity = 23.44 * sun_deg_to_rad;

// Days of the year before the first of each month, common year.
static const int32_t days_before_month[12] = {
    0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334,
};

// delta_t_minutes - TT - UT in minutes: (year - 1995) / 75 + 1.
double delta_t_minutes(int32_t year) {
    return static_cast<double>(wrap_sub(year, 1995)) * 0.013333333333333334 + 1.0;
}

// julian_centuries - Julian centuries of TT from 2000 January 1, 12h TT.
//
//   year, month, day  civil (Gregorian) date; every fourth year is a leap
//                     year, without the century rule
//   hour              hours of UT from 0h UT of that date; may be negative
//                     or beyond 24
//
// Day count D = (days before the month + days before the year) + day, with
// days before the year = trunc((year - 1901) * 365.25 + 0.1); D is 1 on
// 1901-01-01.  A month below 1 counts as January; a month above 12 counts
// all twelve months, so month 13 day 1 is the day after 31 December.
double julian_centuries(int32_t year, int32_t month, int32_t day, double hour) {
    int32_t before_month;
    if (month < 1) {
        before_month = 0;
    } else if (month > 12) {
        before_month = days_before_month[11] + 31;
    } else {
        before_month = days_before_month[month - 1];
    }
    if (wrap_sub(year, 1900) % 4 == 0 && month >= 3) {
        before_month = before_month + 1;
    }
    const double before_year = static_cast<double>(
        trunc_to_int32(static_cast<double>(wrap_sub(year, 1901)) * 365.25 + 0.1));
    const double d = (static_cast<double>(before_month) + before_year) + static_cast<double>(day);
    const double delta_t = delta_t_minutes(year);
    return ((delta_t / 60.0 + hour) / 24.0 + d - 36160.5) / 36525.0;
}

// sun_ecliptic - ecliptic coordinates of the sun at T centuries (TT).
//
// Mean anomaly M0 = 35999.05 T + 357.53 degrees, less whole turns toward zero
// (n = trunc(M0 / 360), n * 360 in wrapping int32 arithmetic); Kepler's
// equation E = M + e sin E by fixed-point iteration, keeping the last iterate
// whose successor moves by at most 1e-4 (at most kepler_step_limit steps; a
// NaN stops it at once); then the true anomaly, and the longitude brought
// into (-pi, pi] through atan2.
ecliptic_coords sun_ecliptic(double t) {
    const double e = 0.0167;
    const double perihelion = (1.72 * t + 282.94) * sun_deg_to_rad;
    const double m0 = 35999.05 * t + 357.53;
    const int32_t turns = trunc_to_int32(m0 / 360.0);
    const double m = (m0 - static_cast<double>(wrap_mul(turns, 360))) * sun_deg_to_rad;

    double ecc = m;
    for (int step = 0; step < kepler_step_limit; ++step) {
        const double next = sin_kernel(ecc) * e + m;
        if (!(abs_double(ecc - next) > 0.0001)) {
            break;
        }
        ecc = next;
    }

    const double nu = atan2_kernel(std::sqrt(1.0 - e * e) * sin_kernel(ecc), cos_kernel(ecc) - e);
    ecliptic_coords out;
    out.ecl_latitude = 0.0;
    out.ecl_longitude = atan2_kernel(sin_kernel(perihelion + nu), cos_kernel(perihelion + nu));
    return out;
}

// ecliptic_to_equatorial - right ascension and declination, radians, for the
// fixed obliquity sun_obliquity.  The general form with ecliptic latitude is
// evaluated even though it is 0 for the sun.
equatorial_coords ecliptic_to_equatorial(ecliptic_coords ecl) {
    const double beta = ecl.ecl_latitude, lambda = ecl.ecl_longitude;
    const double sin_b = sin_kernel(beta), cos_b = cos_kernel(beta);
    const double sin_l = sin_kernel(lambda), cos_l = cos_kernel(lambda);
    const double sin_e = sin_kernel(sun_obliquity), cos_e = cos_kernel(sun_obliquity);
    const double x = cos_b * cos_l;
    const double y = -sin_b * sin_e + cos_b * cos_e * sin_l;
    const double z = sin_b * cos_e + cos_b * sin_e * sin_l;
    equatorial_coords out;
    out.declination = atan2_kernel(z, std::sqrt(x * x + y * y));
    out.right_ascension = atan2_kernel(y, x);
    return out;
}

// sun_altitude - altitude of the sun above the horizon, radians.
//
//   search   the latitude and east longitude of the search, radians
//   t        Julian centuries of TT from J2000.0
//   delta_t  TT - UT, minutes
//   hour     UT hours from 0h UT of the date
//   sun      the sun's right ascension and declination, radians
//
// Sidereal time theta = 2400.0513 T' + 6.69736 + hour with T' the UT
// centuries, shifted by 2400 h and reduced by whole days toward zero; the
// hour angle is theta * 15 degrees + longitude - right ascension.
double sun_altitude(const sun_search &search, double t, double delta_t, double hour,
                    equatorial_coords sun) {
    const double t_ut = t - delta_t / 1440.0 / 36525.0;
    double theta = 2400.0513 * t_ut + 6.69736 + hour;
    theta = theta + 2400.0;
    theta = theta - static_cast<double>(trunc_to_int32(theta / 24.0)) * 24.0;
    const double ha = theta * 15.0 * sun_deg_to_rad + search.longitude - sun.right_ascension;

    const double sin_d = sin_kernel(sun.declination), cos_d = cos_kernel(sun.declination);
    const double sin_p = sin_kernel(search.latitude), cos_p = cos_kernel(search.latitude);
    const double sin_h = sin_kernel(ha), cos_h = cos_kernel(ha);
    const double a = -cos_d * sin_h;
    const double b = sin_d * cos_p - cos_d * sin_p * cos_h;
    const double c = sin_d * sin_p + cos_d * cos_p * cos_h;
    return atan2_kernel(c, std::sqrt(a * a + b * b));
}

// altitude_offset - the sun's altitude minus the search's target altitude,
// radians; positive when the sun is above the target.
//
//   search  civil date, position and target altitude
//   hour    UT hours from 0h UT of the date
double altitude_offset(const sun_search &search, double hour) {
    const civil_date &d = search.date;
    const double t = julian_centuries(d.year, d.month, d.day, hour);
    const ecliptic_coords ecl = sun_ecliptic(t);
    const equatorial_coords equ = ecliptic_to_equatorial(ecl);
    const double delta_t = delta_t_minutes(d.year);
    return sun_altitude(search, t, delta_t, hour, equ) - search.target;
}

}  // namespace eb
