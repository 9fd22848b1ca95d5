/*
 * Turns a station record into a current station and predicts its speeds, events and day tables. A
 * reference station's speed comes from a harmonic sum, whose maxima, minima and slacks are found
 * by scanning minute by minute and bisecting where a sign changes. An offset station holds a
 * second forecast for its reference, moves and scales that forecast's events, and reads speeds
 * between them along the reference's curve. Work is done in knots, positive on the flood, and
 * converted on the way out. Queries fill caches in the object, so they change it.
 */
#include "ebbon_host/currents.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ebbon_core.h"
#include "ebbon_host/file_method.hpp"

namespace ebbon_host {
namespace {

// Bisections of a minute: the instant within 60 / 2^30 s.
constexpr int bisections = 30;

// The side of zero; 0 itself counts with the negatives, so that a
// crossing through exactly 0 is found once.
int side(double x) { return x > 0 ? 1 : -1; }

// The instant in [a, b] where f changes side, f(a) on one side and f(b)
// on the other.
template <class F>
double crossing(F&& f, double a, double b) {
    // The loop keeps a on the side f had at the start and b on the other, so the change stays
    // between them. If f never changes side, the result drifts to b.
    const int at_a = side(f(a));
    for (int i = 0; i < bisections; ++i) {
        const double m = (a + b) / 2;
        (side(f(m)) == at_a ? a : b) = m;
    }
    return (a + b) / 2;
}

std::int64_t seconds_of(double minutes) { return std::llround(minutes * 60); }

// The speed, knots, of a reference station's harmonic sum h (mean current
// included for knots; for knots², its signed root plus the mean).
double speed_of_sum(const CurrentInfo& c, double h) {
    // A sum of -4 with a mean of 0.5 gives -2 + 0.5 = -1.5 knots. Without squared, h already holds
    // the mean, so adding it here would count it twice.
    return c.squared ? std::copysign(std::sqrt(std::fabs(h)), h) + c.mean : h;
}

}  // namespace

Station current_station(Station st, const HarmonicsStation& record) {
    auto info = std::make_shared<CurrentInfo>();
    info->flood_direction = record.flood_direction;
    info->ebb_direction = record.ebb_direction;
    if (st.is_offset()) {
        // The reference's directions where the record has none of its own.
        const CurrentInfo& ref = *st.reference->current;
        if (info->flood_direction == no_direction) info->flood_direction = ref.flood_direction;
        if (info->ebb_direction == no_direction) info->ebb_direction = ref.ebb_direction;
        info->flood_begins = record.flood_begins;
        info->ebb_begins = record.ebb_begins;
        st.notes.push_back(
            "Current station: its events are the reference's, corrected; its speeds are interpolated "
            "between them.");
    } else {
        if (!st.file_tides)
            throw StationError(
                fmt::format("{} ({}) is a current station, predicted only by the file's method, "
                            "and the harmonics file has no yearly tables",
                            record.name, record.id));
        info->squared = record.units == "knots^2";
        if (info->squared) {
            // The mean current is added after the root.
            info->mean = record.datum_offset;
            // Both sums must now leave the mean out: mean_level starts the module's sum and the
            // datum offset is added to the file's. A harmonic part of 4 with a mean of 0.5 must
            // give 2.5, not sqrt(4.5) + 0.5.
            st.mean_level = 0;
            st.file_tides = std::make_shared<const FileTides>(st.file_tides->with_datum_offset(0));
            st.notes.push_back(
                fmt::format("Current station in knots²: the speed is the signed square root of the harmonic "
                            "sum plus the mean current, {} knots.",
                            record.datum_offset));
        } else {
            st.notes.push_back("Current station: the harmonic sum is the speed along the flood axis, knots.");
        }
    }
    st.units = "knots";
    st.current = std::move(info);
    return st;
}

const char* kind_name(CurrentKind kind) {
    switch (kind) {
        case CurrentKind::flood_begins: return "flood_begins";
        case CurrentKind::max_flood: return "max_flood";
        case CurrentKind::min_flood: return "min_flood";
        case CurrentKind::ebb_begins: return "ebb_begins";
        case CurrentKind::max_ebb: return "max_ebb";
        case CurrentKind::min_ebb: return "min_ebb";
    }
    return "";
}

const char* kind_label(CurrentKind kind) {
    switch (kind) {
        case CurrentKind::flood_begins: return "slack, flood begins";
        case CurrentKind::max_flood: return "max flood";
        case CurrentKind::min_flood: return "min flood";
        case CurrentKind::ebb_begins: return "slack, ebb begins";
        case CurrentKind::max_ebb: return "max ebb";
        case CurrentKind::min_ebb: return "min ebb";
    }
    return "";
}

int event_direction(const CurrentInfo& info, CurrentKind kind) {
    switch (kind) {
        case CurrentKind::max_flood:
        case CurrentKind::min_flood: return info.flood_direction;
        case CurrentKind::max_ebb:
        case CurrentKind::min_ebb: return info.ebb_direction;
        default: return no_direction;
    }
}

std::optional<SpeedUnit> speed_unit(std::string_view name) {
    if (name == "knots" || name == "kt") return SpeedUnit::knots;
    if (name == "m/s") return SpeedUnit::metres_per_second;
    if (name == "cm/s") return SpeedUnit::centimetres_per_second;
    return std::nullopt;
}

const char* unit_name(SpeedUnit unit) {
    switch (unit) {
        case SpeedUnit::knots: return "knots";
        case SpeedUnit::metres_per_second: return "m/s";
        case SpeedUnit::centimetres_per_second: return "cm/s";
    }
    return "";
}

double knot_in(SpeedUnit unit) {
    switch (unit) {
        case SpeedUnit::knots: return 1;
        case SpeedUnit::metres_per_second: return 1852.0 / 3600;
        case SpeedUnit::centimetres_per_second: return 185200.0 / 3600;
    }
    return 1;
}

CurrentForecast::CurrentForecast(Station station, Zone zone, SpeedUnit unit)
    : station_(std::move(station)),
      zone_(zone),
      unit_(unit),
      factor_(knot_in(unit)),
      forecast_(station_, std::move(zone)) {
    if (!station_.current) throw StationError(fmt::format("{} is not a current station", station_.name));
    // corrected() takes instants and kinds from the reference's events but speeds from its
    // knots(), so the unit of this inner forecast does not enter the result.
    if (station_.is_offset()) reference_ = std::make_unique<CurrentForecast>(*station_.reference, zone_);
}

double CurrentForecast::knots(double utc_minutes) {
    if (reference_) {
        // The corrected events of two days either side of the instant, kept
        // while it stays a day inside them.
        const std::int64_t at = seconds_of(utc_minutes);
        // The window spans four days and serves the middle two: filled at second 0, it runs from
        // -172800 to 172800 and is used from -86400 up to 86400. The spare days leave room for
        // events on both sides of the instant.
        if (window_.empty() || at < window_from_ + 86400 || at >= window_to_ - 86400) {
            window_from_ = at - 2 * 86400;
            window_to_ = at + 2 * 86400;
            window_ = corrected(window_from_, window_to_);
        }
        return interpolated(window_, utc_minutes);
    }
    if (!station_.file_tides) return speed_of_sum(*station_.current, module_sum(utc_minutes, false));
    const FileTides& tides = *station_.file_tides;
    const double h = tides.height(utc_minutes);
    if (std::isnan(h)) {
        throw StationError(
            fmt::format("{}: the harmonics file's yearly tables cover {} to {}; currents are "
                        "predicted only within them",
                        station_.name, tides.first_year(), tides.last_year()));
    }
    return speed_of_sum(*station_.current, h);
}

double CurrentForecast::rate_sign(double utc_minutes) {
    // This is the rate of the sum before any root or mean. The signed root rises with its argument
    // and the mean is constant, so the sign is the speed's too, though for knots² the size is not.
    return station_.file_tides ? station_.file_tides->rate(utc_minutes) : module_sum(utc_minutes, true);
}

double CurrentForecast::module_sum(double utc_minutes, bool rate) {
    // The module day (UTC+9) that holds the instant, and the hours into it.
    const double zone_minute = utc_minutes + EBBON_ZONE_MINUTES;
    // floor, unlike truncation, keeps instants before 1970 in the right day: zone minute -10 is
    // day -1 at 23.83 hours, not day 0 at a negative hour.
    const long day = long(std::floor(zone_minute / EBBON_MINUTES));
    const double hours = (zone_minute - double(day) * EBBON_MINUTES) / 60;
    auto found = module_days_.find(day);
    if (found == module_days_.end()) {
        while (module_days_.size() >= 8) module_days_.erase(module_days_.begin());
        const CivilDate date = civil_from_days(day);
        const ebbon_date d{date.year, date.month, date.day};
        ebbon_core::tide_arguments args{};
        ebbon_core::day_tide_arguments(&d, station_.longitude(), &args);
        ModuleDay m;
        std::copy(std::begin(args.speed), std::end(args.speed), m.speed.begin());
        std::copy(std::begin(args.node_f), std::end(args.node_f), m.node_f.begin());
        std::copy(std::begin(args.phase_arg), std::end(args.phase_arg), m.phase_arg.begin());
        found = module_days_.emplace(day, m).first;
    }
    const ModuleDay& a = found->second;
    // The module's sum, mean + A f cos(k (speed t + P - lag)), k its degree
    // (3.141592654 / 180); or its derivative per hour.
    constexpr double k = 3.141592654 / 180;
    double sum = rate ? 0.0 : double(station_.mean_level);
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        const double amplitude = double(station_.amplitude[i]);
        if (amplitude == 0) continue;
        const double angle = k * (a.speed[i] * hours + a.phase_arg[i] - double(station_.phase_lag[i]));
        sum += rate ? -amplitude * a.node_f[i] * a.speed[i] * k * std::sin(angle)
                    : amplitude * a.node_f[i] * std::cos(angle);
    }
    return sum;
}

std::vector<CurrentEvent> CurrentForecast::reference_events(std::int64_t from, std::int64_t to) {
    // Whole UTC days, each found once while it is among the latest few.
    std::vector<CurrentEvent> out;
    // Whole days are scanned whatever part was asked for, so that a kept list can serve later
    // calls with other ranges.
    for (std::int64_t day = floor_div(from, 86400); day * 86400 < to; ++day) {
        auto found = day_events_.find(day);
        if (found == day_events_.end()) {
            while (day_events_.size() >= 16) day_events_.erase(day_events_.begin());
            found = day_events_.emplace(day, scanned_events(day * 86400, (day + 1) * 86400)).first;
        }
        for (const CurrentEvent& e : found->second)
            if (e.at >= from && e.at < to) out.push_back(e);
    }
    return out;
}

std::vector<CurrentEvent> CurrentForecast::scanned_events(std::int64_t from, std::int64_t to) {
    std::vector<CurrentEvent> out;
    const auto speed_at = [this](double t) { return knots(t); };
    const auto rate_at = [this](double t) { return rate_sign(t); };
    // One more minute is scanned at each end because events are rounded to the second. A slack 0.3
    // s before midnight rounds onto midnight: the earlier day's filter drops it, and the later day
    // finds it in the extra minute.
    const std::int64_t first = floor_div(from, 60) - 1, last = floor_div(to, 60) + 1;
    double v0 = knots(double(first)), r0 = rate_sign(double(first));
    for (std::int64_t m = first + 1; m <= last; ++m) {
        const double a = double(m - 1), b = double(m);
        const double v = knots(b), r = rate_sign(b);
        // Rising to falling marks a peak of the signed speed: above zero the strongest flood,
        // otherwise the weakest ebb, so a peak at -0.4 knots is min_ebb. Falling to rising mirrors
        // this: -1.8 is max_ebb and 0.3 is min_flood.
        if (side(r) != side(r0)) {
            const double t = crossing(rate_at, a, b);
            const double s = knots(t);
            const CurrentKind kind = side(r0) > 0 ? (s > 0 ? CurrentKind::max_flood : CurrentKind::min_ebb)
                                                  : (s < 0 ? CurrentKind::max_ebb : CurrentKind::min_flood);
            out.push_back({seconds_of(t), kind, s});
        }
        if (side(v) != side(v0)) {
            const double t = crossing(speed_at, a, b);
            out.push_back({seconds_of(t), side(v) > 0 ? CurrentKind::flood_begins : CurrentKind::ebb_begins, 0.0});
        }
        v0 = v;
        r0 = r;
    }
    // Within a minute the extreme is pushed before the slack whichever comes first, so the list
    // needs sorting. The filter works on rounded seconds and leaves out the end, so an event on
    // midnight belongs to one day.
    std::stable_sort(out.begin(), out.end(), [](const CurrentEvent& x, const CurrentEvent& y) { return x.at < y.at; });
    std::erase_if(out, [&](const CurrentEvent& e) { return e.at < from || e.at >= to; });
    return out;
}

// Each result keeps the reference's instant u and speed r beside the corrected t and s, because
// shaped() needs both pairs. The list is in order of t and may reach outside the range asked for;
// events() filters it.
std::vector<CurrentForecast::Corrected> CurrentForecast::corrected(std::int64_t from, std::int64_t to) {
    const CurrentInfo& c = *station_.current;
    const OffsetPair& flood = station_.offsets.high;
    const OffsetPair& ebb = station_.offsets.low;
    std::vector<Corrected> out;
    // Corrections reach less than a day.
    for (const CurrentEvent& e : reference_->events(from - 86400, to + 86400)) {
        const double u = double(e.at) / 60;
        const double r = reference_->knots(u);
        // For a reference maximum of 2.0 knots at minute 600, a correction of 30 minutes, factor
        // 0.8 and add 0.1 gives minute 630 and 2.0 * 0.8 + 0.1 = 1.7 knots.
        const auto moved = [&](int minutes, const OffsetPair& k, double speed) {
            out.push_back({u + minutes, speed * double(k.factor) + double(k.add), u, r, e.kind, true});
        };
        switch (e.kind) {
            case CurrentKind::max_flood: moved(flood.minutes, flood, r); break;
            case CurrentKind::max_ebb: moved(ebb.minutes, ebb, r); break;
            case CurrentKind::min_flood: moved(c.has_flood_begins() ? c.flood_begins : flood.minutes, flood, r); break;
            case CurrentKind::min_ebb: moved(c.has_ebb_begins() ? c.ebb_begins : ebb.minutes, ebb, r); break;
            // A slack with an offset of its own is placed at exactly 0 knots; one without is left
            // to the search for crossings below.
            case CurrentKind::flood_begins:
                if (c.has_flood_begins()) out.push_back({u + c.flood_begins, 0.0, u, r, e.kind, true});
                break;
            case CurrentKind::ebb_begins:
                if (c.has_ebb_begins()) out.push_back({u + c.ebb_begins, 0.0, u, r, e.kind, true});
                break;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Corrected& x, const Corrected& y) { return x.t < y.t; });
    // The slacks that have no offset of their own: where the corrected
    // curve crosses zero between two events of opposite signs.
    std::vector<Corrected> slacks;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const Corrected &a = out[i - 1], &b = out[i];
        // Next to a slack already placed at 0 the product is 0, so no second slack is made for the
        // same turn.
        if (!(a.s * b.s < 0)) continue;
        const double t = crossing([&](double x) { return shaped(a, b, x); }, a.t, b.t);
        // No reference instant belongs to such a slack, hence the zeros for u and r. With shapes
        // false, interpolated() passes over it instead of using those zeros as an end point.
        slacks.push_back({t, 0.0, 0.0, 0.0, b.s > 0 ? CurrentKind::flood_begins : CurrentKind::ebb_begins, false});
    }
    out.insert(out.end(), slacks.begin(), slacks.end());
    std::stable_sort(out.begin(), out.end(), [](const Corrected& x, const Corrected& y) { return x.t < y.t; });
    return out;
}

// Maps t onto the reference's time between a.u and b.u, then scales the reference's speed from the
// range a.r to b.r onto a.s to b.s. With r from 0 to 2 and s from 0 to 1.6, a reference speed of
// 1.5 gives 1.2.
double CurrentForecast::shaped(const Corrected& a, const Corrected& b, double t) {
    const double x = (t - a.t) / (b.t - a.t);
    // Equal reference speeds leave no range to scale by and would divide by zero, so the speed
    // runs in a straight line.
    if (a.r == b.r) return a.s + (b.s - a.s) * x;
    const double u = a.u + (b.u - a.u) * x;
    return a.s + (b.s - a.s) * (reference_->knots(u) - a.r) / (b.r - a.r);
}

double CurrentForecast::interpolated(const std::vector<Corrected>& events, double t) {
    // The shaping events either side of t.
    std::size_t left = events.size(), right = events.size();
    // Needs the events sorted by t. The left one is at or before t and the right one after it, so
    // shaped() never divides by a zero interval here. An index of size() means none was found and
    // gives NaN.
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!events[i].shapes) continue;
        if (events[i].t <= t) left = i;
        if (events[i].t > t) {
            right = i;
            break;
        }
    }
    if (left == events.size() || right == events.size()) return std::nan("");
    return shaped(events[left], events[right], t);
}

std::vector<CurrentEvent> CurrentForecast::in_unit(std::vector<CurrentEvent> events) const {
    for (CurrentEvent& e : events) e.speed *= factor_;
    return events;
}

std::vector<CurrentEvent> CurrentForecast::events(std::int64_t from, std::int64_t to) {
    if (!reference_) return in_unit(reference_events(from, to));
    std::vector<CurrentEvent> out;
    // Rounding and range check come after the correction, so an event whose reference event lies
    // outside the range is still listed if it lands inside.
    for (const Corrected& e : corrected(from, to)) {
        const std::int64_t at = seconds_of(e.t);
        if (at >= from && at < to) out.push_back({at, e.kind, e.s});
    }
    return in_unit(std::move(out));
}

// Here from is a UTC minute, unlike the seconds of events(), and a count of 0 or less gives an
// empty curve. The module's minutes are raw sums, so they still need speed_of_sum and the unit
// factor.
std::vector<float> CurrentForecast::curve(std::int64_t from, long count) {
    std::vector<float> out(std::size_t(std::max(count, 0L)));
    if (!reference_) {
        // The years' check of the double curve, then the module's minutes.
        knots(double(from));
        if (count > 0) knots(double(from + count - 1));
        const std::vector<float> raw = forecast_.curve(from, count);
        for (std::size_t m = 0; m < raw.size(); ++m)
            out[m] = static_cast<float>(speed_of_sum(*station_.current, double(raw[m])) * factor_);
        return out;
    }
    for (long m = 0; m < count; ++m) out[std::size_t(m)] = static_cast<float>(knots(double(from + m)) * factor_);
    return out;
}

CurrentDay CurrentForecast::day(CivilDate date, bool moon) {
    CurrentDay out;
    out.unit = unit_;
    Day& d = out.day;
    d.date = date;
    d.zone = zone_.name();
    d.span = zone_.day(date);
    // The span counts minutes while events() takes seconds, hence the 60: a span of 1380 minutes
    // becomes 82800 seconds.
    const std::int64_t from = d.span.start * 60, to = (d.span.start + d.span.minutes) * 60;
    // The events first: they say when a day lies outside the file's years.
    out.events = events(from, to);
    d.heights = curve(d.span.start, d.span.minutes);
    d.interpolated = station_.is_offset();
    d.sun = forecast_.sun(date);
    if (d.sun.empty()) d.sun_all_day = sun_all_day(station_.latitude(), date);
    if (moon) d.moon = forecast_.moon(date);
    return out;
}

}  // namespace ebbon_host
