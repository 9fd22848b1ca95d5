// sun_times.cpp - sunrise and sunset of a local day (UTC+9) as clock times
// and as minutes after local midnight.
#include "common/int32_ops.h"
#include "common/zone.h"
#include "sun/sun.h"

namespace eb {

// sun_clock_times - sunrise and sunset clocks of a day and position.
//
//   sun        reads sun_date, the civil date of the local day; writes
//              sunrise_clock (the last upward crossing of
//              sunrise_altitude_deg) and sunset_clock (the last downward one)
//   latitude   degrees, north positive
//   longitude  degrees, east positive
void sun_clock_times(sun_day &sun, double latitude, double longitude) {
    const sun_search search = make_sun_search(sun.sun_date, latitude, longitude, sunrise_altitude_deg, zone_hours);
    const rise_set_fractions f = rise_set(search);
    sun.sunrise_clock = day_fraction_clock(f.rise);
    sun.sunset_clock = day_fraction_clock(f.set);
}

// clock_minutes - minutes after local midnight of a clock, single precision:
// float(60 * hour + minute) + float(second) / 60.  -24:00:00 gives -1440.
float clock_minutes(sun_clock clock) {
    const int32_t whole = wrap_add(wrap_mul(clock.hour, 60), clock.minute);
    return static_cast<float>(whole) + static_cast<float>(clock.second) / 60.0f;
}

// sun_times - sunrise and sunset in minutes after local midnight.
//
//   sun                  out: the date searched and the two clocks
//   year, month, day     civil date of the local day
//   latitude, longitude  degrees, north and east positive
//   sunrise, sunset      out: minutes after midnight, -1440 if none
void sun_times(sun_day &sun, const int32_t *year, const int32_t *month, const int32_t *day, const double *latitude,
               const double *longitude, float *sunrise, float *sunset) {
    sun.sun_date = civil_date{*year, *month, *day};
    sun_clock_times(sun, *latitude, *longitude);
    *sunrise = clock_minutes(sun.sunrise_clock);
    *sunset = clock_minutes(sun.sunset_clock);
}

}  // namespace eb
