// Tidal currents: the speed of the current along a station's flood axis,
// flood positive and ebb negative, minute by minute, and its events: slack
// before flood and before ebb (where the speed crosses zero), maximum
// flood and ebb, and minimum flood and ebb (where the current weakens and
// strengthens again without turning).
//
// A reference current station's speed is the harmonic sum of the file's
// method (file_method.hpp), whose constant part is the mean current; for a
// station in knots² (a hydraulic current) the sum is in knots², and the
// speed is its signed square root plus the mean current.  The minute
// speeds are the module's (file_method_day), each rounded once to float;
// the events are found on the same sum in double precision: the minutes
// where the speed or its rate changes sign, then the instant within the
// minute by bisection, rounded to the second.
//
// An offset current station's events are its reference station's, each
// moved by its own correction: maximum flood by the flood time offset and
// times the flood factor, maximum ebb by the ebb's; slack before flood and
// before ebb by their own time offsets where the file gives them (speed 0);
// minimum ebb by the offset of slack before ebb (else that of maximum
// ebb), times the ebb factor, and minimum flood likewise with flood's.
// Between two corrected events the speed follows the reference's curve
// between the same two events, stretched in time onto the corrected times
// and scaled onto the corrected speeds; a slack without an offset of its
// own falls where that curve crosses zero.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/zone.hpp"

namespace ebbon_host {

// A station converted from a current record of a harmonics file (its
// reference converted the same way first): marked as a current station
// with the record's directions and slack offsets, speeds in knots; a
// knots² station's mean current moved out of its sum.  Throws
// StationError for a reference station without the file's yearly tables.
Station current_station(Station station, const HarmonicsStation& record);

enum class CurrentKind { flood_begins, max_flood, min_flood, ebb_begins, max_ebb, min_ebb };
// "flood_begins", "max_flood", "min_flood", "ebb_begins", "max_ebb", "min_ebb".
const char* kind_name(CurrentKind kind);
// "slack, flood begins", "max flood", ... for people.
const char* kind_label(CurrentKind kind);
// The direction of the current at an event, degrees true: the flood
// direction at maximum and minimum flood, the ebb direction at maximum and
// minimum ebb; no_direction at slack or where the station has none.
int event_direction(const CurrentInfo& info, CurrentKind kind);

struct CurrentEvent {
    std::int64_t at;  // UTC seconds since 1970
    CurrentKind kind;
    double speed;  // flood positive; 0 at slack
};

// The units of speeds.
enum class SpeedUnit { knots, metres_per_second, centimetres_per_second };
// "knots", "m/s" or "cm/s"; nullopt for another name.
std::optional<SpeedUnit> speed_unit(std::string_view name);
const char* unit_name(SpeedUnit unit);
// Speed in `unit` of one knot (1852 m per hour).
double knot_in(SpeedUnit unit);

// One local day of a current station.
struct CurrentDay {
    // The date, zone, span and sun events as for a tide station; `heights`
    // holds the minute speeds, `extremes` nothing; `interpolated` marks an
    // offset station's speeds.
    Day day;
    std::vector<CurrentEvent> events;  // in time order, speeds in `unit`
    SpeedUnit unit = SpeedUnit::knots;
};

// Predicts days at a current station (reference or offset) in a display
// zone, speeds in `unit`.  Throws StationError for a day that needs a year
// outside the harmonics file's tables.
class CurrentForecast {
public:
    CurrentForecast(Station station, Zone zone, SpeedUnit unit = SpeedUnit::knots);
    // With `moon`, the day's moon too (at the station's position).
    CurrentDay day(CivilDate date, bool moon = false);

    // The events at UTC seconds [from, to), speeds in the unit.
    std::vector<CurrentEvent> events(std::int64_t from, std::int64_t to);
    // The speed at a UTC instant (minutes since 1970, fractional), in
    // double precision, in the unit.
    double speed(double utc_minutes) { return knots(utc_minutes) * factor_; }
    // The minute speeds at the UTC minutes [from, from + count), in the
    // unit: a reference station's the module's, rounded once to float
    // (then the root taken for knots², and the unit's factor applied); an
    // offset station's interpolated.
    std::vector<float> curve(std::int64_t from, long count);

    const Station& station() const { return station_; }
    SpeedUnit unit() const { return unit_; }

private:
    // An offset station's event as corrected from its reference's: the
    // corrected instant and speed, and the reference's (minutes since 1970,
    // knots).
    struct Corrected {
        double t, s, u, r;
        CurrentKind kind;
        bool shapes;  // the curve between events is shaped on it (not a slack found by crossing)
    };
    double knots(double utc_minutes);
    double rate_sign(double utc_minutes);
    // A station without file tides (a station file): the module's sum in
    // double, of the module day that holds the instant, or its rate per hour.
    double module_sum(double utc_minutes, bool rate);
    // A reference station's events at UTC seconds [from, to), in knots:
    // from the UTC days' events, each day's scanned once (scanned_events).
    std::vector<CurrentEvent> reference_events(std::int64_t from, std::int64_t to);
    std::vector<CurrentEvent> scanned_events(std::int64_t from, std::int64_t to);
    std::vector<Corrected> corrected(std::int64_t from, std::int64_t to);
    // The speed at t between two corrected events a and b (a.t <= t <= b.t).
    double shaped(const Corrected& a, const Corrected& b, double t);
    double interpolated(const std::vector<Corrected>& events, double t);
    std::vector<CurrentEvent> in_unit(std::vector<CurrentEvent> events) const;

    Station station_;
    Zone zone_;
    SpeedUnit unit_;
    double factor_;
    Forecast forecast_;  // the module's minutes of a reference station, the sun times of any
    std::unique_ptr<CurrentForecast> reference_;
    std::map<std::int64_t, std::vector<CurrentEvent>> day_events_;  // by UTC day, the latest few
    // module_sum's arguments of a module day (degrees per hour, factors, degrees).
    struct ModuleDay {
        std::array<double, EBBON_CONSTITUENTS> speed, node_f, phase_arg;
    };
    std::map<long, ModuleDay> module_days_;  // the latest few
    // Offset stations: the corrected events at UTC seconds [window_from_, window_to_).
    std::vector<Corrected> window_;
    std::int64_t window_from_ = 0, window_to_ = 0;
};

}  // namespace ebbon_host
