// synthesis.cpp - phase arguments at local midnight and the 1440 minute
// heights of the local day (zone time UTC+9).
#include <cmath>

#include "common/zone.h"
#include "math/cosine.h"
#include "tide/synthesis_forms.h"
#include "tide/synthesis_lanes.h"
#include "tide/tide.h"

namespace eb {

// phase_arguments - day.phase_arg[0..59], degrees, at 00:00 UTC+9 at the
// station.
//
//   day      the station-day: reads node_u and station_longitude, writes
//            phase_arg
//   s, h, p  the day's mean longitudes of moon and sun and of the lunar
//            perigee, degrees, for 00:00 UTC of the date
//
// phase_arg[i] = arg_s*s + arg_h*h + arg_p*p + arg_const + node_u[i]
//                + arg_lon*longitude - 9*speed[i],
// summed left to right with each product formed first; nothing is reduced
// modulo 360.  The first four terms are V0 at 00:00 UTC; the longitude term
// refers it to the station meridian; the last moves the epoch nine hours of
// the constituent's motion back, to local midnight.
void phase_arguments(tide_day &day, double s, double h, double p) {
    const double longitude = day.station_longitude;
    const double *node_u = day.node_u;
    double *phase_arg = day.phase_arg;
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

// synthesize_heights_scalar - the 1440 heights of the local day, one
// minute at a time (the scalar form; forms/forms.h chooses the form).
//
//   day         the station-day's tables
//   mean_level  Z0, height unit
//   heights     out: 1440 floats, element 60*hour + minute
//
// The sums of synthesize_plain (synthesis_lanes.h) with the module's own
// cosine: the same bits as every other form on every build.  A reference
// build for speed comparisons (EBBON_PLATFORM_COS) takes the platform's cos
// instead and has this form alone.
#if defined(EBBON_PLATFORM_COS)
namespace {
double platform_cos(double x) { return std::cos(x); }
}  // namespace

void synthesize_heights_scalar(const tide_day &day, double mean_level, float *heights) {
    synthesize_plain<platform_cos>(day, mean_level, heights);
}
#else
void synthesize_heights_scalar(const tide_day &day, double mean_level, float *heights) {
    synthesize_plain<cos_kernel>(day, mean_level, heights);
}
#endif

}  // namespace eb
