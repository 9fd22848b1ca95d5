// rise_set.cpp - the hourly search for the sun's crossings of a target
// altitude within one local day, refined by false position.
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/int32_ops.h"
#include "sun/sun.h"

namespace eb {

// Refinement tolerance, radians of altitude.
constexpr double refine_tolerance = 0.0001;

// refine_crossing - UT hour at which altitude_offset crosses zero between
// the hours of lower and upper, by false position.
//
//   year, month, day  civil date
//   site              latitude and east longitude, radians
//   target            target altitude, radians
//   lower, upper      bracket ends; only their hours are used, the values
//                     are evaluated afresh
//
// Each step takes x = (0 - f1) / (f2 - f1) * (x2 - x1) + x1 and returns it
// once |f(x)| < 1e-4; otherwise x replaces the upper end when f2 * f(x) > 0
// and the lower end if not.  A bracket with f2 - f1 == 0 returns x1 (the
// quotient would be 0/0 or infinite); after refine_step_limit steps the last
// x is returned.
double refine_crossing(int32_t year, int32_t month, int32_t day, site_position site,
                       double target, bracket_point lower, bracket_point upper) {
    int steps;
    return refine_crossing_counted(year, month, day, site, target, lower, upper, &steps);
}

namespace {

// refine_bracket - the false-position loop of refine_crossing, from bracket
// ends whose values are altitude_offset at their hours already (as the
// scan has them: the same function of the same hour, so the same bits).
double refine_bracket(int32_t year, int32_t month, int32_t day, site_position site,
                      double target, bracket_point lower, bracket_point upper, int *steps) {
    double x1 = lower.hour, x2 = upper.hour;
    double f1 = lower.value, f2 = upper.value;
    double x = x1;
    *steps = 0;
    while (*steps < refine_step_limit) {
        if (f2 - f1 == 0.0) {
            return x1;
        }
        ++*steps;
        x = (0.0 - f1) / (f2 - f1) * (x2 - x1) + x1;
        const double fx = altitude_offset(year, month, day, site, target, x);
        if (std::fabs(fx) < refine_tolerance) {
            return x;
        }
        if (f2 * fx > 0.0) {
            x2 = x;
            f2 = fx;
        } else {
            x1 = x;
            f1 = fx;
        }
    }
    return x;
}

}  // namespace

// refine_crossing_counted - refine_crossing that also reports the number of
// false-position steps taken (0 for a bracket with f2 - f1 == 0).
double refine_crossing_counted(int32_t year, int32_t month, int32_t day, site_position site,
                               double target, bracket_point lower, bracket_point upper,
                               int *steps) {
    lower.value = altitude_offset(year, month, day, site, target, lower.hour);
    upper.value = altitude_offset(year, month, day, site, target, upper.hour);
    return refine_bracket(year, month, day, site, target, lower, upper, steps);
}

// scan_crossings - the last upward and the last downward crossing of the
// target altitude within the local day, as fractions of that day.
//
//   year, month, day  civil date
//   site              latitude and east longitude, radians
//   target            target altitude, radians
//   zone              zone offset, hours east of UT
//
// The 24 local hours are scanned one at a time; an hour whose end values
// have a product that is 0 or negative holds a crossing, upward (rise) when
// the value grows.  A later crossing of one direction replaces an earlier
// one.  -1.0 marks a direction without a crossing.
rise_set_fractions scan_crossings(int32_t year, int32_t month, int32_t day,
                                  site_position site, double target, double zone) {
    rise_set_fractions out;
    out.rise = -1.0;
    out.set = -1.0;
    // The end of one hour is the start of the next: its value is reused
    // when the two hours are the same double (always for a whole zone).
    bracket_point previous{0.0, 0.0};
    for (int i = 0; i < 24; ++i) {
        const double x1 = static_cast<double>(i) - zone;
        const bool reuse =
            i > 0 && std::bit_cast<uint64_t>(x1) == std::bit_cast<uint64_t>(previous.hour);
        const double f1 =
            reuse ? previous.value : altitude_offset(year, month, day, site, target, x1);
        const double x2 = static_cast<double>(i) - zone + 1.0;
        const double f2 = altitude_offset(year, month, day, site, target, x2);
        previous = bracket_point{x2, f2};
        const double product = f1 * f2;
        if (product > 0.0 || std::isnan(product)) {
            continue;
        }
        const bool rising = f2 > f1;
        int steps;
        const double r = refine_bracket(year, month, day, site, target, bracket_point{x1, f1},
                                        bracket_point{x2, f2}, &steps);
        const double fraction = (r + zone) / 24.0;
        if (rising) {
            out.rise = fraction;
        } else {
            out.set = fraction;
        }
    }
    return out;
}

// rise_set_for_altitude - crossings of a target altitude given in degrees.
//
//   date        civil date as broken-down time (years since 1900, months
//               since January, day of month)
//   site        latitude and east longitude, degrees
//   target_deg  target altitude, degrees
//   zone        zone offset, hours east of UT
rise_set_fractions rise_set_for_altitude(calendar_time date, site_position site,
                                         double target_deg, double zone) {
    const int32_t year = wrap_add(date.years_since_1900, 1900);
    const int32_t month = wrap_add(date.months_since_january, 1);
    const int32_t day = date.day_of_month;
    const double target = target_deg * sun_deg_to_rad;
    site_position rad;
    rad.longitude = site.longitude * sun_deg_to_rad;
    rad.latitude = site.latitude * sun_deg_to_rad;
    return scan_crossings(year, month, day, rad, target, zone);
}

// rise_set - sunrise and sunset: the sun's centre at -0.9 degrees.
rise_set_fractions rise_set(calendar_time date, site_position site, double zone) {
    return rise_set_for_altitude(date, site, -0.9, zone);
}

// rise_set_low - the crossings of -7.23 degrees, a twilight variant.
rise_set_fractions rise_set_low(calendar_time date, site_position site, double zone) {
    return rise_set_for_altitude(date, site, -7.23, zone);
}

// day_fraction_to_clock - hours, minutes and seconds of a fraction of a day,
// each truncated toward zero, nothing rounded or carried.  -1.0 gives
// -24:00:00.
calendar_time day_fraction_to_clock(double fraction) {
    calendar_time out{};
    double x = fraction * 24.0;
    out.hours = trunc_to_int32(x);
    x = (x - static_cast<double>(out.hours)) * 60.0;
    out.minutes = trunc_to_int32(x);
    x = (x - static_cast<double>(out.minutes)) * 60.0;
    out.seconds = trunc_to_int32(x);
    return out;
}

}  // namespace eb
