// ebbon_core.h - the module's interface for hosts that link it in.
//
// Reference of what a program linked with the static library ebbon_core
// may call besides the export ebbon() of include/ebbon.h: the pieces of a
// module day that the export computes but does not return.  Everything else
// in src/ is the module's own and may change without notice; a host
// includes this header and include/ebbon.h and nothing else of the module.
// C++ only (namespace ebbon_core); the shared library does not export these
// routines.
//
// What is here
//   - sun_times_at: the module's sunrise and sunset search for the local
//     day of a date in any zone, not only UTC+9.  A host that shows days in
//     another zone needs it for the sun events that no module day reports
//     (a module day gives the later of two crossings of one kind).
//   - day_tide_arguments: the day's astronomical arguments, the nodal
//     factors and corrections of the 60 constituents, their phase
//     arguments and speeds, as the export computes them for its synthesis.
//
// Bits
//   Each routine runs the module's own code on its own stack, so its
//   results are the bits the export works with: sun_times_at at
//   EBBON_ZONE_MINUTES gives the export's sunrise and sunset, and
//   day_tide_arguments the tables the export sums its heights from.  Calls
//   may run at the same time from any threads; nothing is checked and
//   nothing is reported (the export's rules on malformed input apply).
//
// Units and signs
//   Angles are degrees, unreduced (never brought into [0, 360)); latitude
//   north positive, longitude east positive; zone offsets in minutes east
//   of UTC (the local clock minus UTC: 540 is UTC+9, -300 is UTC-5); sun
//   times in minutes after local midnight with whole seconds as a fraction
//   (312.5 is 05:12:30), or EBBON_NO_EVENT.
#ifndef EBBON_CORE_H
#define EBBON_CORE_H

#include <cstdint>

#include "ebbon.h"

namespace ebbon_core {

// sun_times_at - sunrise and sunset of the local day of a date in a zone.
//
//   date           read     civil date of the local day in that zone; the
//                           export's calendar rules (month 13 day 1 is the
//                           next year's 1 January, and so on)
//   latitude_deg   degrees, north positive: the export forms
//                  lat_deg + lat_min / 60 in double precision
//   longitude_deg  degrees, east positive, formed the same way
//   zone_minutes   the zone's offset, minutes east of UTC, of the whole
//                  local day (from its midnight for 24 hours)
//   sunrise        written  the last moment of the day at which the sun's
//                           centre rises through -0.9 degrees of altitude,
//                           minutes after local midnight, or EBBON_NO_EVENT
//   sunset         written  the last moment it sets through -0.9 degrees,
//                           the same way
//
// The moments are truncated to whole seconds of the zone's clock, as the
// export's are.  Two zones see the same crossing at the same instant to
// within the search's tolerance (it stops within 1e-4 radians of the
// altitude: a few seconds, more where the sun climbs slowly) and that
// truncation, unless one of them reports a later crossing of the same kind
// in its day.
void sun_times_at(const ebbon_date *date, double latitude_deg, double longitude_deg, int32_t zone_minutes,
                  float *sunrise, float *sunset);

// The day's tide arguments: for a date and a station longitude, what the
// export computes before it sums the 1440 heights.  Index i of each table
// is constituent i in the order of include/ebbon.h (0 Sa ... 59 MSK6).
struct tide_arguments {
    // The astronomical arguments at 00:00 UTC of the date, degrees.
    double n;  // longitude of the moon's ascending node N
    double p;  // longitude of the lunar perigee
    double s;  // mean longitude of the moon
    double h;  // mean longitude of the sun
    // Nodal factor f (dimensionless) and nodal correction u (degrees).
    double node_f[EBBON_CONSTITUENTS];
    double node_u[EBBON_CONSTITUENTS];
    // Phase argument, degrees: the constituent's equilibrium argument V0 at
    // 00:00 UTC of the date, plus u, plus species times the longitude
    // (referring it to the station meridian), minus nine hours of the
    // constituent's motion (referring it to 00:00 UTC+9).  At t hours after
    // 00:00 UTC+9 the export's term of constituent i is
    //   amplitude * node_f * cos(speed * t + phase_arg - phase_lag)
    // with the angle in degrees.
    double phase_arg[EBBON_CONSTITUENTS];
    // The constituent's angular speed, degrees per hour: the module's
    // constant, the same every day.
    double speed[EBBON_CONSTITUENTS];
};

// day_tide_arguments - the tide arguments of a local day (UTC+9).
//
//   date           read     civil date of the local day (zone time UTC+9);
//                           the export's calendar rules
//   longitude_deg  degrees, east positive, as the export forms it
//   arguments      written  every field
void day_tide_arguments(const ebbon_date *date, double longitude_deg, tide_arguments *arguments);

}  // namespace ebbon_core

#endif
