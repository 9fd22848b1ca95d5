// Predicted days at one station, in a display zone: the module's heights
// and sun times, stitched from the module's days (zone time UTC+9) onto
// the local days of the zone, and the high and low waters found in them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ebbon.h"
#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/extremes.hpp"
#include "ebbon_host/moon.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/zone.hpp"

namespace ebbon_host {

// The module's days are days of zone time UTC+9, EBBON_ZONE_MINUTES east of
// UTC; a sun event that does not occur on a module day is EBBON_NO_EVENT.

struct TideEvent {
    int minute;  // minute of the local day (an index, not a clock time)
    TideKind kind;
    float height;
};

enum class SunKind { sunrise, sunset };

struct SunEvent {
    std::int64_t at;  // UTC seconds since 1970, whole seconds as the module gives them
    SunKind kind;
};

// Whether the sun stays up or down through a local day without events.
enum class SunAllDay { no, up, down };

// The moon of a local day: its moonrises, moonsets and principal phases,
// and its phase name and illuminated fraction.  The phase name is that of
// the principal phase whose instant falls in the day, else the stretch
// (waxing_crescent, ...) at 12:00 on the local clock; the illuminated
// fraction is the one at 12:00.
struct DayMoon {
    std::vector<MoonEvent> events;        // rises, sets and phases, in time order
    MoonAllDay all_day = MoonAllDay::no;  // when there is no moonrise or moonset
    MoonPhase phase = MoonPhase::new_moon;
    double illuminated = 0;  // 0 to 1
};

struct Day {
    CivilDate date;                         // the local date in the display zone
    std::string zone;                       // the display zone's name, as given
    LocalDaySpan span;                      // its first minute, length and offsets
    std::vector<float> heights;             // one per minute of the local day, the module's bits
    std::vector<SunEvent> sun;              // in time order
    SunAllDay sun_all_day = SunAllDay::no;  // when `sun` is empty
    std::vector<TideEvent> extremes;        // in time order
    DayMoon moon;                           // at the station's position
    // The heights were interpolated between the high and low waters (an
    // offset station whose high and low corrections differ), not taken
    // from the module's minutes.
    bool interpolated = false;

    // The first sunrise or sunset of the day, if any.
    std::optional<SunEvent> first(SunKind kind) const;
    // Seconds after the start of the local day.
    std::int64_t seconds_into(const SunEvent& e) const { return e.at - span.start * 60; }
    // The clock changes during the day.
    bool clock_changes() const { return span.spans.size() > 1; }
};

// One call of the module for one station and module day (zone time UTC+9),
// by the module's method (the station's amplitudes and phase lags).
void predict(const Station& station, CivilDate date, std::array<float, EBBON_MINUTES>& heights, float& sunrise,
             float& sunset);

// The sun's state through a day without sunrise or sunset at a latitude:
// up when its altitude at noon, with a low-precision declination, lies
// above the module's -0.9 degrees.
SunAllDay sun_all_day(double latitude, CivilDate date);

// Predicts days at one station.  A station with file tides has its module
// days by the file's method (file_method_day) where the file's years
// reach, else by the module's.  Each local minute is one instant, and its
// height is the module's height for that instant, from the module day
// (UTC+9) that holds it.  The high and low waters are the turning points of
// the curve (where rate() changes sign), each at its nearest minute with
// that minute's height (find_extremes); those of a day are found with the
// day before and the day after in view.  The sun events are the
// module's of the module days that overlap the local day; one that no
// module day reports (the earlier of two in one module day) is found by
// the module's own sun search over the local day.  Consecutive days share
// the module calls.  The station is copied, so a forecast may outlive the
// station it was made from.
//
// An offset station's high and low waters are its reference station's,
// each moved by its own time and height correction.  With one correction
// for both, every minute is the reference's minute that much earlier,
// times the factor, plus the height to add.  Otherwise the minutes between
// two corrected high and low waters follow half a cosine from one to the
// other, and the day is marked interpolated.  The sun times are the
// module's at the offset station's own position.
class Forecast {
public:
    // Days in the module's zone (UTC+9) unless a zone is given.
    explicit Forecast(Station station, Zone zone = Zone::parse(offset_text(EBBON_ZONE_MINUTES)));
    Day day(CivilDate date);

    // The sun events of a local day in the forecast's zone, in time order
    // (those of day(date), without its heights).
    std::vector<SunEvent> sun(CivilDate date) { return sun_events(date, zone_.day(date)); }

    // The moon of a local day in the forecast's zone (that of day(date)).
    DayMoon moon(CivilDate date) { return moon_of(zone_.day(date)); }

    // Leaves the moon out of day() (its `moon` stays empty), for outputs
    // that do not show it.
    void without_moon() { moon_ = false; }

    // The heights at the UTC minutes [from, from + count).
    std::vector<float> curve(std::int64_t from, long count);

    // High and low waters at UTC minutes in [from, to); `minute` counts
    // from `from`.
    std::vector<TideEvent> extremes(std::int64_t from, std::int64_t to);

    // The rate of change of the curve that the heights are rounded from,
    // height units per hour, in double precision, at a UTC instant
    // (minutes since 1970, fractions allowed): the derivative of the
    // module's sum over the constituents, with the node factors and
    // arguments of the module day (UTC+9) that holds the instant,
    //   -sum amplitude * node_f * speed * k * sin(k * (speed * t + phase_arg - phase_lag))
    // (t hours after 00:00 UTC+9 of that day, k the module's degree,
    // 3.141592654 / 180).  An offset station with one
    // correction for high and low water has its reference's rate that much
    // earlier, times the factor; one with two corrections has none (NaN).
    double rate(double utc_minute);

    // Some module day of a station with file tides (this one's or its
    // reference's) lay outside the file's years and was predicted by the
    // module's method instead.
    bool left_file_years() const { return outside_file_years_ || (reference_ && reference_->left_file_years()); }

private:
    struct Raw {
        std::array<float, EBBON_MINUTES> heights;
        float sunrise, sunset;
    };
    const Raw& raw(long module_day);  // days since 1970 of the module's dates
    // The terms of rate() on a module day: those of nonzero amplitude.
    struct Terms {
        int count = 0;
        std::array<double, EBBON_CONSTITUENTS> scale;  // amplitude * node_f * speed * k
        std::array<double, EBBON_CONSTITUENTS> speed;  // degrees per hour
        std::array<double, EBBON_CONSTITUENTS> phase;  // phase_arg - phase_lag, degrees
    };
    const Terms& terms(long module_day);
    // The high and low waters of the n minutes that follow the first day of
    // `window` (a reference station's curve, a day either side), whose
    // first minute is UTC minute `start`.
    std::vector<TideEvent> extremes_in(const std::vector<float>& window, std::int64_t start, long n);
    std::vector<SunEvent> sun_events(CivilDate date, const LocalDaySpan& span);
    DayMoon moon_of(const LocalDaySpan& span);

    Station station_;
    Zone zone_;
    std::unique_ptr<Forecast> reference_;
    std::map<long, Raw> cache_;    // the latest few module days
    std::map<long, Terms> terms_;  // the same for rate()
    bool outside_file_years_ = false;
    bool moon_ = true;
    // The principal phases in [phases_from_, phases_to_), UTC seconds, 8
    // days' first, then 96 days' at a time, found once for the days in them.
    std::vector<MoonEvent> phases_;
    std::int64_t phases_from_ = 0, phases_to_ = 0;
};

}  // namespace ebbon_host
