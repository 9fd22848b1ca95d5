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
double delta_t_minutes(int32_t year) { return static_cast<double>(wrap_sub(year, 1995)) * 0.013333333333333334 + 1.0; }

// julian_centuries - Julian centuries of TT from 2000 January 1, 12h TT.
//
//   year, month, day  civil (Gregorian) date; every fourth year is a leap
//                     year, without the century rule
//   hour              hours of UT from 0h UT of that date; may be negative
//                     or beyond 24
//
// Day count D = (days before the month + days before the year) + day, with
// days before the year = trunc((year - 1901) * 365.25 + 0.1); D is 1 on
// 1901-01-01 (day_number).  A month below 1 counts as January; a month
// above 12 counts all twelve months, so month 13 day 1 is the day after
// 31 December.  T = ((Delta T / 60 + hour) / 24 + D - 36160.5) / 36525
// (centuries_from_day).
double day_number(int32_t year, int32_t month, int32_t day) {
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
    return (static_cast<double>(before_month) + before_year) + static_cast<double>(day);
}

// centuries_from_day - ((delta_t_hours + hour) / 24 + D - 36160.5) / 36525,
// summed left to right: T of an hour of UT, for the day number D of
// day_number and Delta T in hours (delta_t_minutes / 60).
double centuries_from_day(double day_number, double delta_t_hours, double hour) {
    return ((delta_t_hours + hour) / 24.0 + day_number - 36160.5) / 36525.0;
}

double julian_centuries(int32_t year, int32_t month, int32_t day, double hour) {
    return centuries_from_day(day_number(year, month, day), delta_t_minutes(year) / 60.0, hour);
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
    out.ecl_longitude = atan2_kernel(sin_kernel(perihelion + nu), cos_kernel(perihelion + nu));
    return out;
}

// ecliptic_to_equatorial - right ascension and declination, radians, for the
// fixed obliquity sun_obliquity (its sine and cosine from the search) and
// the sun's ecliptic latitude 0.  With latitude b the vector is
//   x = cos b cos l,  y = -sin b sin e + cos b cos e sin l,
//   z = sin b cos e + cos b sin e sin l;
// at b = 0 (sin b = 0, cos b = 1) each product with cos b is its other
// factor and -sin b sin e is -0, which leaves a sum unchanged; sin b cos e
// is +0, which turns a -0 into +0, so z keeps that addition.
equatorial_coords ecliptic_to_equatorial(const sun_search &search, ecliptic_coords ecl) {
    const double lambda = ecl.ecl_longitude;
    const double sin_l = sin_kernel(lambda), cos_l = cos_kernel(lambda);
    const double sin_e = search.sin_obliquity, cos_e = search.cos_obliquity;
    const double x = cos_l;
    const double y = cos_e * sin_l;
    const double z = 0.0 + sin_e * sin_l;
    equatorial_coords out;
    out.declination = atan2_kernel(z, std::sqrt(x * x + y * y));
    out.right_ascension = atan2_kernel(y, x);
    return out;
}

// sun_altitude - altitude of the sun above the horizon, radians.
//
//   search   the latitude (with its sine and cosine), the east longitude
//            and TT - UT (ut_lag) of the search
//   t        Julian centuries of TT from J2000.0
//   hour     UT hours from 0h UT of the date
//   sun      the sun's right ascension and declination, radians
//
// Sidereal time theta = 2400.0513 T' + 6.69736 + hour with T' the UT
// centuries, T - Delta T / 1440 / 36525, shifted by 2400 h and reduced by
// whole days toward zero; the hour angle is theta * 15 degrees + longitude
// - right ascension.
double sun_altitude(const sun_search &search, double t, double hour, equatorial_coords sun) {
    const double t_ut = t - search.ut_lag;
    double theta = 2400.0513 * t_ut + 6.69736 + hour;
    theta = theta + 2400.0;
    theta = theta - static_cast<double>(trunc_to_int32(theta / 24.0)) * 24.0;
    const double ha = theta * 15.0 * sun_deg_to_rad + search.longitude - sun.right_ascension;

    const double sin_d = sin_kernel(sun.declination), cos_d = cos_kernel(sun.declination);
    const double sin_p = search.sin_latitude, cos_p = search.cos_latitude;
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
    const double t = centuries_from_day(search.day_number, search.delta_t_hours, hour);
    const ecliptic_coords ecl = sun_ecliptic(t);
    const equatorial_coords equ = ecliptic_to_equatorial(search, ecl);
    return sun_altitude(search, t, hour, equ) - search.target;
}

}  // namespace eb
