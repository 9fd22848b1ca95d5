// The moon: the instants of its four principal phases, its illuminated
// fraction and phase name at any instant, and moonrise and moonset at a
// position.  The Moon's and the Earth's positions, precession-nutation,
// Earth rotation and leap seconds come from ERFA (Debian liberfa); the
// searches are the host's own.
//
// Times are UTC seconds since 1970-01-01 00:00 (POSIX days of 86400 s).
// UT1 is taken equal to UTC (they differ by under 0.9 s); TT - UTC comes
// from ERFA's leap-second table from 1960 on and from a polynomial fit of
// Delta T before.  Angles are degrees; latitude north positive, longitude
// east positive, on the WGS84 ellipsoid at sea level.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ebbon_host/zone.hpp"

namespace ebbon_host {

// The events of the moon: rising and setting at a position, and the four
// principal phases.
enum class MoonKind { moonrise, moonset, new_moon, first_quarter, full_moon, last_quarter };

struct MoonEvent {
    std::int64_t at;  // UTC seconds since 1970: the whole second that holds the instant
    MoonKind kind;
    double seconds;  // the instant itself, UTC seconds since 1970 with their fraction
};

// The phase name of an instant: one of the four principal phases within
// 12 hours of its instant, otherwise the stretch between two of them.
enum class MoonPhase {
    new_moon,
    waxing_crescent,
    first_quarter,
    waxing_gibbous,
    full_moon,
    waning_gibbous,
    last_quarter,
    waning_crescent
};

struct MoonState {
    double elongation;   // apparent ecliptic longitude of the Moon minus the Sun's, degrees in [0, 360)
    double illuminated;  // fraction of the disc lit, 0 (new) to 1 (full), seen from the Earth's centre
    MoonPhase phase;
};

// Whether the moon stays up or down through a local day without moonrise
// or moonset.
enum class MoonAllDay { no, up, down };

struct MoonDay {
    std::vector<MoonEvent> events;        // moonrises and moonsets in time order
    MoonAllDay all_day = MoonAllDay::no;  // when `events` is empty
};

// "moonrise", "moonset", "new", "first_quarter", "full", "last_quarter".
std::string_view moon_kind_text(MoonKind kind);
// "new", "waxing_crescent", "first_quarter", "waxing_gibbous", "full",
// "waning_gibbous", "last_quarter", "waning_crescent".
std::string_view moon_phase_text(MoonPhase phase);
// The phase name of a principal phase's event (new_moon for new_moon, ...);
// for moonrise and moonset, new_moon.
MoonPhase moon_phase_of(MoonKind kind);

// The principal phases with instants in [from, to), in time order: the
// moments when the Moon's geocentric apparent ecliptic longitude (ecliptic
// and equinox of date) minus the Sun's is 0, 90, 180 and 270 degrees.
std::vector<MoonEvent> moon_phases(std::int64_t from, std::int64_t to);

// The Moon's elongation, illuminated fraction and phase name at an instant.
MoonState moon_state(double utc_seconds);

// The elongation and illuminated fraction at an instant for a caller that
// knows the principal phases nearby already: the Sun from ERFA's
// low-precision planetary theory (eraPlan94, some arcseconds), not the
// full Earth ephemeris, and no search for the nearest principal phase.
// The illuminated fraction is within 2e-5 of moon_state's; the phase is
// the stretch of the elongation's quarter (waxing_crescent from 0 to 90
// degrees, ..., waning_crescent), never a principal phase.
MoonState moon_light(double utc_seconds);

// Moonrises and moonsets at a position in the UTC seconds [from, to): the
// instants when the Moon's upper limb, seen from the position (topocentric,
// with the Moon's parallax), lies 34' below the horizon, the standard
// refraction at the horizon.  The span is searched a day at a time.
std::vector<MoonEvent> moon_rise_set(double latitude, double longitude, std::int64_t from, std::int64_t to);

// The altitude of the Moon's upper limb above that refracted horizon at an
// instant, degrees (negative below): what moonrise and moonset are the
// zeros of, computed afresh (the searches interpolate across each day).
double moon_limb_altitude(double latitude, double longitude, double utc_seconds);

// Those of a local day, and without any, whether the moon is up or down
// through it.
MoonDay moon_day(double latitude, double longitude, const LocalDaySpan& day);

}  // namespace ebbon_host
