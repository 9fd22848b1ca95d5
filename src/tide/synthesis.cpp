// synthesis.cpp - phase arguments at local midnight and the 1440 minute
// heights of the local day (zone time UTC+9).
#include <cmath>

#include "tide/tide.h"

namespace eb {

double phase_arg[constituent_count];

// Hours from 00:00 UTC back to 00:00 of zone time UTC+9 of the same date.
constexpr double zone_hours = 9.0;

// phase_arguments - phase_arg[0..59], degrees, at 00:00 UTC+9 at the station.
//
//   s, h, p    the day's mean longitudes of moon and sun and of the lunar
//              perigee, degrees, for 00:00 UTC of the date
//   longitude  station's east longitude, degrees
//
// phase_arg[i] = arg_s*s + arg_h*h + arg_p*p + arg_const + node_u[i]
//                + arg_lon*longitude - 9*speed[i],
// summed left to right with each product formed first; nothing is reduced
// modulo 360.  The first four terms are V0 at 00:00 UTC; the longitude term
// refers it to the station meridian; the last moves the epoch nine hours of
// the constituent's motion back, to local midnight.  Reads node_u and speed.
void phase_arguments(double s, double h, double p, double longitude) {
    for (int i = 0; i < constituent_count; ++i) {
        double v = static_cast<double>(arg_s[i]) * s;
        v = v + static_cast<double>(arg_h[i]) * h;
        v = v + static_cast<double>(arg_p[i]) * p;
        v = v + static_cast<double>(arg_const[i]);
        v = v + node_u[i];
        v = v + static_cast<double>(arg_lon[i]) * longitude;
        v = v - zone_hours * speed[i];
        phase_arg[i] = v;
    }
}

// synthesize_heights - the 1440 heights of the local day.
//
//   mean_level  Z0, height unit
//   heights     out: 1440 floats, element 60*hour + minute
//
// At t = minute/60 + hour (hours after local midnight):
//   x[i]    = ((speed[i]*t + phase_arg[i]) - phase_lag[i]) * tide_deg_to_rad
//   term[i] = (cos(x[i]) * node_f[i]) * amplitude[i]
//   height  = float((E + O) + Z0),
// E the sum of the even-indexed terms in index order, O that of the odd ones.
void synthesize_heights(double mean_level, float *heights) {
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            const double t = static_cast<double>(minute) / 60.0 + static_cast<double>(hour);
            double even = 0.0, odd = 0.0;
            for (int i = 0; i < constituent_count; i += 2) {
                const double x0 = ((speed[i] * t + phase_arg[i]) - phase_lag[i]) * tide_deg_to_rad;
                const double x1 = ((speed[i + 1] * t + phase_arg[i + 1]) - phase_lag[i + 1]) * tide_deg_to_rad;
                even = even + (std::cos(x0) * node_f[i]) * amplitude[i];
                odd = odd + (std::cos(x1) * node_f[i + 1]) * amplitude[i + 1];
            }
            heights[60 * hour + minute] = static_cast<float>((even + odd) + mean_level);
        }
    }
}

}  // namespace eb
