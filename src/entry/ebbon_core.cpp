// ebbon_core.cpp - the interface of ebbon_core.h: the module's sun search at
// any zone offset and the day's tide arguments, each from the routines the
// export calls, so with the export's bits.
#include "ebbon_core.h"

#include "entry/entry.h"
#include "sun/sun.h"
#include "tide/tide.h"

static_assert(EBBON_CONSTITUENTS == eb::constituent_count, "one constituent table");

namespace ebbon_core {

// sun_times_at - as sun_clock_times and sun_times do for the export's day,
// with the zone given: the search scans the 24 hours from local midnight of
// the date at zone_minutes / 60 hours east of UT.
void sun_times_at(const ebbon_date *date, double latitude_deg, double longitude_deg, int32_t zone_minutes,
                  float *sunrise, float *sunset) {
    const eb::civil_date civil{date->year, date->month, date->day};
    const eb::sun_search search = eb::make_sun_search(civil, latitude_deg, longitude_deg, eb::sunrise_altitude_deg,
                                                      static_cast<double>(zone_minutes) / 60.0);
    const eb::rise_set_fractions f = eb::rise_set(search);
    *sunrise = eb::clock_minutes(eb::day_fraction_clock(f.rise));
    *sunset = eb::clock_minutes(eb::day_fraction_clock(f.set));
}

// day_tide_arguments - the export's day count and equilibrium_arguments on a
// station-day record of this call's own, copied out.
void day_tide_arguments(const ebbon_date *date, double longitude_deg, tide_arguments *arguments) {
    const int32_t year = date->year;
    const int32_t day_number = eb::day_of_year(year, date->month, date->day);
    eb::tide_day day;
    day.station_longitude = longitude_deg;
    eb::equilibrium_arguments(day, &year, &day_number);
    const eb::astro_arguments a = eb::astronomical_arguments(year, day_number);
    arguments->n = a.n;
    arguments->p = a.p;
    arguments->s = a.s;
    arguments->h = a.h;
    for (int i = 0; i < eb::constituent_count; ++i) {
        arguments->node_f[i] = day.node_f[i];
        arguments->node_u[i] = day.node_u[i];
        arguments->phase_arg[i] = day.phase_arg[i];
        arguments->speed[i] = eb::speed[i];
    }
}

}  // namespace ebbon_core
