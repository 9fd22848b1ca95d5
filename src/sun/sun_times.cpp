// sun_times.cpp - sunrise and sunset of a local day (UTC+9) as clock times
// and as minutes after local midnight.
#include "common/int32_ops.h"
#include "sun/sun.h"

namespace eb {

// Zone time of the whole module: nine hours east of UT.
constexpr double zone_offset_hours = 9.0;

// sun_clock_times - sunrise and sunset clocks for a date and position.
//
//   date       civil date of the local day
//   latitude   degrees, north positive
//   longitude  degrees, east positive
//   sunrise    out: clock of the last upward crossing of -0.9 degrees
//   sunset     out: clock of the last downward crossing
void sun_clock_times(const ebbon_date *date, double latitude, double longitude,
                     sun_clock *sunrise, sun_clock *sunset) {
    calendar_time day{};
    day.years_since_1900 = wrap_sub(date->year, 1900);
    day.months_since_january = wrap_sub(date->month, 1);
    day.day_of_month = date->day;
    site_position site;
    site.latitude = latitude;
    site.longitude = longitude;
    const rise_set_fractions f = rise_set(day, site, zone_offset_hours);

    const calendar_time rise = day_fraction_to_clock(f.rise);
    sunrise->hour = rise.hours;
    sunrise->minute = rise.minutes;
    sunrise->second = rise.seconds;
    const calendar_time set = day_fraction_to_clock(f.set);
    sunset->hour = set.hours;
    sunset->minute = set.minutes;
    sunset->second = set.seconds;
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
void sun_times(sun_day &sun, const int32_t *year, const int32_t *month, const int32_t *day,
               const double *latitude, const double *longitude,
               float *sunrise, float *sunset) {
    sun.sun_date.year = *year;
    sun.sun_date.month = *month;
    sun.sun_date.day = *day;
    sun_clock_times(&sun.sun_date, *latitude, *longitude, &sun.sunrise_clock, &sun.sunset_clock);
    *sunrise = clock_minutes(sun.sunrise_clock);
    *sunset = clock_minutes(sun.sunset_clock);
}

}  // namespace eb
