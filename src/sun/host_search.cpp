// host_search.cpp - the older shapes of the sun search that the host's
// forecast still calls (sun.h), each turned into the module's own: the
// broken-down date back into year, month and day (wrapping, the exact
// inverse of forming it), the position in degrees into a sun_search at
// sunrise_altitude_deg, the day fraction into a clock.
#include "common/int32_ops.h"
#include "sun/sun.h"

namespace eb {

rise_set_fractions rise_set(calendar_time date, site_position site, double zone) {
    const civil_date d{wrap_add(date.years_since_1900, 1900), wrap_add(date.months_since_january, 1),
                       date.day_of_month};
    return rise_set(make_sun_search(d, site.latitude, site.longitude, sunrise_altitude_deg, zone));
}

calendar_time day_fraction_to_clock(double fraction) {
    const sun_clock c = day_fraction_clock(fraction);
    calendar_time out{};
    out.hours = c.hour;
    out.minutes = c.minute;
    out.seconds = c.second;
    return out;
}

}  // namespace eb
