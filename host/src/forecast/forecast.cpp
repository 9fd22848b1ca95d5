#include "ebbon_host/forecast.hpp"

#include <algorithm>
#include <cmath>

#include "ebbon_core.h"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/moon_phase_memo.hpp"

namespace ebbon_host {
namespace {

// The module's minutes of a sun time (minutes + seconds / 60, single
// precision) as whole seconds, as printed.
std::int64_t event_seconds(float minutes) { return std::lround(double(minutes) * 60.0); }

// Degrees to radians as the module turns its angles (3.141592654 / 180), so
// that rate() takes the sine of the very angles of the module's cosines.
constexpr double degrees = 3.141592654 / 180;

}  // namespace

std::optional<SunEvent> Day::first(SunKind kind) const {
    for (const SunEvent& e : sun)
        if (e.kind == kind) return e;
    return std::nullopt;
}

void predict(const Station& st, CivilDate date, std::array<float, EBBON_MINUTES>& heights, float& sunrise,
             float& sunset) {
    const ebbon_date d{date.year, date.month, date.day};
    ebbon_station block{st.lat_deg, st.lat_min, st.lon_deg, st.lon_min, st.mean_level, 0.0f, 0.0f};
    ebbon(&d, &block, st.amplitude.data(), st.phase_lag.data(), heights.data());
    sunrise = block.sunrise;
    sunset = block.sunset;
}

SunAllDay sun_all_day(double latitude, CivilDate date) {
    constexpr double pi = 3.141592653589793;
    const double day_of_year = double(days_from_civil(date) - days_from_civil({date.year, 1, 1}));
    const double declination = -23.44 * std::cos(2 * pi / 365.25 * (day_of_year + 10));
    const double noon_altitude = 90.0 - std::fabs(latitude - declination);
    return noon_altitude > -0.9 ? SunAllDay::up : SunAllDay::down;
}

Forecast::Forecast(Station station, Zone zone) : station_(std::move(station)), zone_(std::move(zone)) {
    if (station_.reference) {
        reference_ = std::make_unique<Forecast>(*station_.reference, zone_);
        // The module is called at the offset station for its sun times only.
        station_.amplitude.fill(0.0f);
        station_.mean_level = 0.0f;
    }
}

const Forecast::Raw& Forecast::raw(long module_day) {
    auto found = cache_.find(module_day);
    if (found == cache_.end()) {
        // Days are asked for in order, so only the latest few are kept.
        while (cache_.size() >= 8) cache_.erase(cache_.begin());
        Raw& r = cache_[module_day];
        // The file's method where its tables reach, else the module's.
        if (!station_.file_tides ||
            !file_method_day(*station_.file_tides, station_, module_day, r.heights, r.sunrise, r.sunset)) {
            if (station_.file_tides) outside_file_years_ = true;
            predict(station_, civil_from_days(module_day), r.heights, r.sunrise, r.sunset);
        }
        found = cache_.find(module_day);
    }
    return found->second;
}

const Forecast::Terms& Forecast::terms(long module_day) {
    auto found = terms_.find(module_day);
    if (found == terms_.end()) {
        while (terms_.size() >= 8) terms_.erase(terms_.begin());
        const CivilDate date = civil_from_days(module_day);
        const ebbon_date d{date.year, date.month, date.day};
        ebbon_core::tide_arguments a;
        ebbon_core::day_tide_arguments(&d, station_.longitude(), &a);
        Terms& t = terms_[module_day];
        for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
            if (station_.amplitude[i] == 0.0f) continue;
            t.scale[t.count] = double(station_.amplitude[i]) * a.node_f[i] * a.speed[i] * degrees;
            t.speed[t.count] = a.speed[i];
            t.phase[t.count] = a.phase_arg[i] - double(station_.phase_lag[i]);
            ++t.count;
        }
        found = terms_.find(module_day);
    }
    return found->second;
}

double Forecast::rate(double utc_minute) {
    if (reference_) {
        const OffsetCorrections& k = station_.offsets;
        if (!k.uniform()) return std::nan("");
        return reference_->rate(utc_minute - k.high.minutes) * double(k.high.factor);
    }
    // The file's method, where its years reach: the derivative of the curve
    // its heights are rounded from, the New Year blend included.
    if (station_.file_tides) {
        const double r = station_.file_tides->rate(utc_minute);
        if (!std::isnan(r)) return r;
    }
    const double zone_minute = utc_minute + EBBON_ZONE_MINUTES;
    const double day = std::floor(zone_minute / EBBON_MINUTES);
    const double hours = (zone_minute - day * EBBON_MINUTES) / 60;
    const Terms& t = terms(long(day));
    double sum = 0;
    for (int i = 0; i < t.count; ++i) sum -= t.scale[i] * std::sin((t.speed[i] * hours + t.phase[i]) * degrees);
    return sum;
}

std::vector<float> Forecast::curve(std::int64_t from, long count) {
    std::vector<float> out(static_cast<std::size_t>(count));
    if (!reference_) {
        // A module day's run of minutes at a time.
        for (long m = 0; m < count;) {
            const std::int64_t t = from + m + EBBON_ZONE_MINUTES;
            const std::int64_t d = floor_div(t, EBBON_MINUTES);
            const long first = long(t - d * EBBON_MINUTES);
            const long n = std::min(count - m, long(EBBON_MINUTES) - first);
            const Raw& r = raw(long(d));
            std::copy_n(r.heights.begin() + first, n, out.begin() + m);
            m += n;
        }
        return out;
    }
    const OffsetCorrections& k = station_.offsets;
    if (k.uniform()) {
        const OffsetPair& c = k.high;
        const std::vector<float> r = reference_->curve(from - c.minutes, count);
        for (long m = 0; m < count; ++m)
            out[std::size_t(m)] = static_cast<float>(double(r[std::size_t(m)]) * double(c.factor) + double(c.add));
        return out;
    }
    // Half a cosine from each corrected event to the next; corrections
    // reach at most a day, so the events of a day either side suffice.
    const std::vector<TideEvent> events = extremes(from - EBBON_MINUTES, from + count + EBBON_MINUTES);
    std::size_t next = 0;
    for (long m = 0; m < count; ++m) {
        const long at = m + EBBON_MINUTES;  // as counted from the events' origin
        while (next < events.size() && events[next].minute <= at) ++next;
        if (next == 0 || next == events.size()) {
            out[std::size_t(m)] = std::nanf("");
            continue;
        }
        const TideEvent& a = events[next - 1];
        const TideEvent& b = events[next];
        const double phase = 3.141592653589793 * double(at - a.minute) / double(b.minute - a.minute);
        out[std::size_t(m)] = static_cast<float>((double(a.height) + b.height) / 2 +
                                                 (double(a.height) - b.height) / 2 * std::cos(phase));
    }
    return out;
}

std::vector<TideEvent> Forecast::extremes_in(const std::vector<float>& window, std::int64_t start, long n) {
    std::vector<TideEvent> out;
    const RateOfChange at = [&](double position) { return rate(double(start) + position); };
    for (const Extreme& e : find_extremes(window, EBBON_MINUTES, std::size_t(EBBON_MINUTES + n), at))
        out.push_back({static_cast<int>(long(e.index) - EBBON_MINUTES), e.kind, e.height});
    return out;
}

std::vector<TideEvent> Forecast::extremes(std::int64_t from, std::int64_t to) {
    std::vector<TideEvent> out;
    if (!reference_) {
        const long n = long(to - from);
        return extremes_in(curve(from - EBBON_MINUTES, n + 2 * EBBON_MINUTES), from - EBBON_MINUTES, n);
    }
    const OffsetCorrections& k = station_.offsets;
    for (const TideEvent& e : reference_->extremes(from - EBBON_MINUTES, to + EBBON_MINUTES)) {
        const OffsetPair& c = e.kind == TideKind::high ? k.high : k.low;
        const long minute = long(e.minute) - EBBON_MINUTES + c.minutes;  // from `from`
        if (minute < 0 || minute >= to - from) continue;
        out.push_back({static_cast<int>(minute), e.kind,
                       static_cast<float>(double(e.height) * double(c.factor) + double(c.add))});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TideEvent& a, const TideEvent& b) { return a.minute < b.minute; });
    return out;
}

std::vector<SunEvent> Forecast::sun_events(CivilDate date, const LocalDaySpan& span) {
    const std::int64_t from = span.start * 60, to = (span.start + span.minutes) * 60;
    std::vector<SunEvent> events;
    // The module days that overlap the local day.
    const long first = long(floor_div(span.start + EBBON_ZONE_MINUTES, EBBON_MINUTES));
    const long last = long(floor_div(span.start + span.minutes - 1 + EBBON_ZONE_MINUTES, EBBON_MINUTES));
    for (long d = first; d <= last; ++d) {
        const Raw& r = raw(d);
        const std::int64_t midnight = (std::int64_t(d) * EBBON_MINUTES - EBBON_ZONE_MINUTES) * 60;
        for (const auto& [minutes, kind] :
             {std::pair{r.sunrise, SunKind::sunrise}, std::pair{r.sunset, SunKind::sunset}}) {
            if (minutes == EBBON_NO_EVENT) continue;
            const std::int64_t at = midnight + event_seconds(minutes);
            if (at >= from && at < to) events.push_back({at, kind});
        }
    }
    // A module day reports the later of two events of a kind.  The earlier
    // one, where it falls in this local day, is found by the module's own
    // search over the local day (from local midnight, at its offset).
    const ebbon_date local{date.year, date.month, date.day};
    float sunrise = 0, sunset = 0;
    ebbon_core::sun_times_at(&local, station_.latitude(), station_.longitude(), span.spans.front().offset_minutes,
                             &sunrise, &sunset);
    const std::int64_t local_midnight = std::int64_t(days_from_civil(date)) * 86400 -
                                        std::int64_t(span.spans.front().offset_minutes) * 60;
    for (const auto& [minutes, event_kind] :
         {std::pair{sunrise, SunKind::sunrise}, std::pair{sunset, SunKind::sunset}}) {
        const SunKind kind = event_kind;  // a plain variable, for the lambda below
        if (minutes == EBBON_NO_EVENT) continue;
        const std::int64_t at = local_midnight + event_seconds(minutes);
        if (at < from || at >= to) continue;
        const bool reported = std::any_of(events.begin(), events.end(), [&](const SunEvent& e) {
            return e.kind == kind && std::llabs(e.at - at) < 3 * 3600;
        });
        if (!reported) events.push_back({at, kind});
    }
    std::sort(events.begin(), events.end(), [](const SunEvent& a, const SunEvent& b) { return a.at < b.at; });
    return events;
}

DayMoon Forecast::moon_of(const LocalDaySpan& span) {
    const std::int64_t from = span.start * 60, to = (span.start + span.minutes) * 60;
    // One search of rises and sets over the day.
    MoonDay rise_set = moon_day(station_.latitude(), station_.longitude(), span);
    DayMoon m;
    m.events = std::move(rise_set.events);
    m.all_day = rise_set.all_day;
    // The phases of the next 8 days, then of 96 days at a time, for the
    // days that follow (a day alone asks for a few phases, a range for
    // about four searches a year).
    if (from < phases_from_ || to > phases_to_) {
        phases_to_ = from + (phases_to_ == 0 ? 8 : 96) * 86400;
        phases_from_ = from;
        phases_ = *kept_moon_phases(phases_from_, phases_to_);  // the same search, once a process
    }
    // 12:00 on the local clock, or the first minute after it.
    int noon = 0;
    while (noon + 1 < span.minutes && span.clock(noon) < 720) ++noon;
    const MoonState state = moon_light(double((span.start + noon) * 60));
    m.illuminated = state.illuminated;
    m.phase = state.phase;
    for (const MoonEvent& e : phases_) {
        if (e.at < from || e.at >= to) continue;
        m.events.push_back(e);
        m.phase = moon_phase_of(e.kind);
    }
    std::stable_sort(m.events.begin(), m.events.end(),
                     [](const MoonEvent& a, const MoonEvent& b) { return a.seconds < b.seconds; });
    return m;
}

Day Forecast::day(CivilDate date) {
    Day d;
    d.date = date;
    d.zone = zone_.name();
    d.span = zone_.day(date);
    if (reference_) {
        d.heights = curve(d.span.start, d.span.minutes);
        d.extremes = extremes(d.span.start, d.span.start + d.span.minutes);
    } else {
        // One window, the day with a day either side, for the heights and
        // the high and low waters.
        const std::vector<float> window = curve(d.span.start - EBBON_MINUTES, d.span.minutes + 2 * EBBON_MINUTES);
        d.heights.assign(window.begin() + EBBON_MINUTES, window.begin() + EBBON_MINUTES + d.span.minutes);
        d.extremes = extremes_in(window, d.span.start - EBBON_MINUTES, d.span.minutes);
    }
    d.sun = sun_events(date, d.span);
    if (d.sun.empty()) d.sun_all_day = sun_all_day(station_.latitude(), date);
    if (moon_) d.moon = moon_of(d.span);
    d.interpolated = reference_ && !station_.offsets.uniform();
    return d;
}

}  // namespace ebbon_host
