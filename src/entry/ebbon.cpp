// ebbon.cpp - the module's one export: tide heights for every minute of a
// local day (zone time UTC+9) and the day's sunrise and sunset.
#include "ebbon.h"

#include <cstddef>
#include <cstring>

#include "entry/entry.h"
#include "forms/forms.h"
#include "sun/sun.h"
#include "tide/tide.h"

// On ELF targets the export is the one symbol with default visibility; the
// Windows DLL names its exports in a module-definition file instead.
#if defined(_WIN32)
#define EBBON_EXPORT
#else
#define EBBON_EXPORT __attribute__((visibility("default")))
#endif

// ebbon - predict one station-day.
//
//   date        year, month, day of the local day
//   station     lat_deg, lat_min, lon_deg, lon_min (degrees and minutes,
//               north and east positive, minutes with the sign of the
//               degrees) and mean_level in; sunrise and sunset out, minutes
//               after local midnight, -1440 for an event that does not occur
//   amplitudes  60 amplitudes, height unit
//   phase_lags  60 phase lags, degrees
//   heights     out: 1440 heights, element 60 * hour + minute
//
// The steps, in order: widen the harmonic constants; position, mean level
// and station_longitude; the day of the year; the astronomical arguments and
// basic nodal factors, the nodal factors of all constituents and the phase
// arguments at local midnight (equilibrium_arguments); the heights; sunrise
// and sunset (sun_times).  The speeds are a table the compiler formed.
// Every working table of the call is in its own records on this call's
// stack (tide_day, sun_day), so calls from any number of threads at once
// never meet.  The blocks are read and written by byte copies into and out
// of local records, which is defined for a block at any address: hosts such
// as VBA pass what they have.  The copies move the same bits as field
// accesses.
extern "C" EBBON_EXPORT void EBBON_CALL ebbon(const ebbon_date *date, ebbon_station *station, const float *amplitudes,
                                              const float *phase_lags, float *heights) {
    using namespace eb;
    ebbon_date d;
    ebbon_station st;
    float amplitudes_in[constituent_count];
    float phase_lags_in[constituent_count];
    std::memcpy(&d, date, sizeof d);
    std::memcpy(&st, station, sizeof st);
    std::memcpy(amplitudes_in, amplitudes, sizeof amplitudes_in);
    std::memcpy(phase_lags_in, phase_lags, sizeof phase_lags_in);
    const int32_t year = d.year;
    const int32_t month = d.month;
    const int32_t day = d.day;

    tide_day tide;
    for (int i = 0; i < constituent_count; ++i) {
        tide.amplitude[i] = static_cast<double>(amplitudes_in[i]);
        tide.phase_lag[i] = static_cast<double>(phase_lags_in[i]);
    }

    const double latitude = static_cast<double>(st.lat_deg) + static_cast<double>(st.lat_min) / 60.0;
    const double longitude = static_cast<double>(st.lon_deg) + static_cast<double>(st.lon_min) / 60.0;
    const double mean_level = static_cast<double>(st.mean_level);
    tide.station_longitude = longitude;

    const int32_t day_number = day_of_year(year, month, day);

    equilibrium_arguments(tide, &year, &day_number);

    alignas(64) float heights_out[minutes_per_day];
    synthesize_heights(tide, mean_level, heights_out);
    std::memcpy(heights, heights_out, sizeof heights_out);

    sun_day sun;
    float sunrise, sunset;
    sun_times(sun, &year, &month, &day, &latitude, &longitude, &sunrise, &sunset);
    std::memcpy(reinterpret_cast<unsigned char *>(station) + offsetof(ebbon_station, sunrise), &sunrise,
                sizeof sunrise);
    std::memcpy(reinterpret_cast<unsigned char *>(station) + offsetof(ebbon_station, sunset), &sunset, sizeof sunset);
}
