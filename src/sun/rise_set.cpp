// rise_set.cpp - the hourly search for the sun's crossings of a target
// altitude within one local day, refined by false position.
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/abs_double.h"
#include "common/int32_ops.h"
#include "math/cosine.h"
#include "math/sine.h"
#include "sun/sun.h"

namespace eb {

// Refinement tolerance, radians of altitude.
constexpr double refine_tolerance = 0.0001;

// sun_search_at - the search record of a day, position and target, with
// the values that stay the same through the search.
//
//   date       civil date of the local day
//   latitude   radians, north positive
//   longitude  radians, east positive
//   target     the altitude crossed, radians
//   zone       zone of the local day, hours east of UT
//
// The date's day number D and Delta T (as julian_centuries and sun_altitude
// form them), and the sines and cosines of the latitude and the obliquity.
sun_search sun_search_at(civil_date date, double latitude, double longitude, double target, double zone) {
    sun_search s;
    s.date = date;
    s.latitude = latitude;
    s.longitude = longitude;
    s.target = target;
    s.zone = zone;
    s.day_number = day_number(date.year, date.month, date.day);
    const double delta_t = delta_t_minutes(date.year);
    s.delta_t_hours = delta_t / 60.0;
    s.ut_lag = delta_t / 1440.0 / 36525.0;
    s.sin_latitude = sin_kernel(latitude);
    s.cos_latitude = cos_kernel(latitude);
    s.sin_obliquity = sin_kernel(sun_obliquity);
    s.cos_obliquity = cos_kernel(sun_obliquity);
    return s;
}

// make_sun_search - sun_search_at with the three angles in degrees, each
// turned into radians by one multiplication by sun_deg_to_rad.
sun_search make_sun_search(civil_date date, double latitude_deg, double longitude_deg, double target_deg, double zone) {
    return sun_search_at(date, latitude_deg * sun_deg_to_rad, longitude_deg * sun_deg_to_rad,
                         target_deg * sun_deg_to_rad, zone);
}

// refine_crossing - UT hour at which altitude_offset crosses zero between
// the hours of lower and upper, by false position.
//
//   search        civil date, position and target altitude
//   lower, upper  bracket ends with their values, altitude_offset at their
//                 hours (as the scan has them: the same function of the same
//                 hour, so the same bits)
//   steps         out: the false-position steps taken (0 for a bracket with
//                 f2 - f1 == 0)
//
// Each step takes x = (0 - f1) / (f2 - f1) * (x2 - x1) + x1 and returns it
// once |f(x)| < 1e-4; otherwise x replaces the upper end when f2 * f(x) > 0
// and the lower end if not.  A bracket with f2 - f1 == 0 returns x1 (the
// quotient would be 0/0 or infinite); after refine_step_limit steps the last
// x is returned.
double refine_crossing(const sun_search &search, bracket_point lower, bracket_point upper, int *steps) {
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
        const double fx = altitude_offset(search, x);
        if (abs_double(fx) < refine_tolerance) {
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

// rise_set - the day's two events: the last upward and the last downward
// crossing of the search's target altitude within its local day, as
// fractions of that day.
//
// The 24 local hours are scanned one at a time, hour i running from UT hour
// i - zone to i - zone + 1; an hour whose end values have a product that is
// 0 or negative holds a crossing, upward (rise) when the value grows.  A
// later crossing of one direction replaces an earlier one.  -1.0 marks a
// direction without a crossing.
rise_set_fractions rise_set(const sun_search &search) {
    const double zone = search.zone;
    rise_set_fractions out;
    out.rise = -1.0;
    out.set = -1.0;
    // The end of one hour is the start of the next: its value is reused
    // when the two hours are the same double (always for a whole zone).
    bracket_point previous{0.0, 0.0};
    for (int i = 0; i < 24; ++i) {
        const double x1 = static_cast<double>(i) - zone;
        const bool reuse = i > 0 && std::bit_cast<uint64_t>(x1) == std::bit_cast<uint64_t>(previous.hour);
        const double f1 = reuse ? previous.value : altitude_offset(search, x1);
        const double x2 = static_cast<double>(i) - zone + 1.0;
        const double f2 = altitude_offset(search, x2);
        previous = bracket_point{x2, f2};
        const double product = f1 * f2;
        if (product > 0.0 || std::isnan(product)) {
            continue;
        }
        const bool rising = f2 > f1;
        int steps;
        const double r = refine_crossing(search, bracket_point{x1, f1}, bracket_point{x2, f2}, &steps);
        const double fraction = (r + zone) / 24.0;
        if (rising) {
            out.rise = fraction;
        } else {
            out.set = fraction;
        }
    }
    return out;
}

// day_fraction_clock - hours, minutes and seconds of a fraction of a day,
// each truncated toward zero, nothing rounded or carried.  -1.0 gives
// -24:00:00.
sun_clock day_fraction_clock(double fraction) {
    sun_clock out;
    double x = fraction * 24.0;
    out.hour = trunc_to_int32(x);
    x = (x - static_cast<double>(out.hour)) * 60.0;
    out.minute = trunc_to_int32(x);
    x = (x - static_cast<double>(out.minute)) * 60.0;
    out.second = trunc_to_int32(x);
    return out;
}

}  // namespace eb
