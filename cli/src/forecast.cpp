/*
 * Turns a station and a date into a Day, either straight from the module's minute heights or, when
 * reference_ is set, by correcting what a second Forecast gives for the reference station. Both
 * paths use heights(), which calls predict() on a cache miss and stores heights and sun times
 * together. The sun times are therefore read from cache_ right after a heights() call for the same
 * day.
 */
#include "forecast.hpp"

#include <algorithm>
#include <cmath>

namespace ebbon_cli {

void predict(const Station& st, CivilDate date, std::array<float, EBBON_MINUTES>& heights,
             float& sunrise, float& sunset) {
    const ebbon_date d{date.year, date.month, date.day};
    ebbon_station block{st.lat_deg, st.lat_min, st.lon_deg, st.lon_min, st.mean_level, 0.0f, 0.0f};
    ebbon(&d, &block, st.amplitude.data(), st.phase_lag.data(), heights.data());
    sunrise = block.sunrise;
    sunset = block.sunset;
}

// The result refers into cache_ and dies when its day is evicted, so callers copy it before asking
// for another day.
const std::array<float, EBBON_MINUTES>& Forecast::heights(long day_count) {
    auto found = cache_.find(day_count);
    if (found == cache_.end()) {
        // Days are asked for in order, so only the latest few are kept.
        while (cache_.size() >= 8) cache_.erase(cache_.begin());
        Raw& raw = cache_[day_count];
        predict(station_, civil_from_days(day_count), raw.heights, raw.sunrise, raw.sunset);
        found = cache_.find(day_count);
    }
    return found->second.heights;
}

Forecast::Forecast(Station station) : station_(std::move(station)) {
    if (station_.reference) {
        reference_ = std::make_unique<Forecast>(*station_.reference);
        // The module is called at the offset station for its sun times only.
        station_.amplitude.fill(0.0f);
        station_.mean_level = 0.0f;
    }
}

Day Forecast::day(CivilDate date) {
    if (reference_) return offset_day(date);
    const long n = days_from_civil(date);
    std::vector<float> window;
    window.reserve(3 * EBBON_MINUTES);
    for (long k = n - 1; k <= n + 1; ++k) {
        const auto& h = heights(k);
        window.insert(window.end(), h.begin(), h.end());
    }
    // Braced initializers run left to right, so heights(n) puts day n back if loading n + 1
    // evicted it, before cache_[n] is read.
    Day day{date, heights(n), cache_[n].sunrise, cache_[n].sunset, {}};
    // The search covers the middle day of the window; index 1500 becomes minute 60.
    for (const Extreme& e : find_extremes(window, EBBON_MINUTES, 2 * EBBON_MINUTES))
        day.extremes.push_back({static_cast<int>(e.index - EBBON_MINUTES), e.kind, e.height});
    return day;
}

Day Forecast::offset_day(CivilDate date) {
    const long n = days_from_civil(date);
    const OffsetCorrections& k = station_.offsets;
    // Time corrections reach at most a day, so the reference's days from
    // two before to two after hold every corrected event of this day and
    // its neighbours on either side.
    constexpr long reach = 2;
    std::vector<float> ref_heights;
    std::vector<TideEvent> events;  // minutes from this day's midnight
    for (long d = n - reach; d <= n + reach; ++d) {
        const Day r = reference_->day(civil_from_days(d));
        ref_heights.insert(ref_heights.end(), r.heights.begin(), r.heights.end());
        const long base = (d - n) * EBBON_MINUTES;
        for (const TideEvent& e : r.extremes) {
            const OffsetPair& c = e.kind == TideKind::high ? k.high : k.low;
            const float h = static_cast<float>(double(e.height) * double(c.factor) + double(c.add));
            events.push_back({static_cast<int>(base + e.minute + c.minutes), e.kind, h});
        }
    }
    // Unequal high and low time corrections can change the order of events, and the interpolation
    // below needs them ascending.
    std::stable_sort(events.begin(), events.end(),
                     [](const TideEvent& a, const TideEvent& b) { return a.minute < b.minute; });

    heights(n);
    Day day{date, {}, cache_[n].sunrise, cache_[n].sunset, {}, !k.uniform()};
    for (const TideEvent& e : events)
        if (e.minute >= 0 && e.minute < EBBON_MINUTES) day.extremes.push_back(e);

    if (k.uniform()) {
        const OffsetPair& c = k.high;
        for (int m = 0; m < EBBON_MINUTES; ++m) {
            // A correction of +30 minutes makes minute 0 read index 2880 - 30 = 2850, which is
            // 23:30 on the day before.
            const float r = ref_heights[std::size_t(reach * EBBON_MINUTES + m - c.minutes)];
            day.heights[m] = static_cast<float>(double(r) * double(c.factor) + double(c.add));
        }
        return day;
    }
    // Half a cosine from each corrected event to the next.
    std::size_t next = 0;
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        while (next < events.size() && events[next].minute <= m) ++next;
        // Without an event on both sides there is nothing to interpolate between, so the minute
        // becomes NaN.
        if (next == 0 || next == events.size()) {
            day.heights[m] = std::nanf("");
            continue;
        }
        const TideEvent& a = events[next - 1];
        const TideEvent& b = events[next];
        // The scan leaves a.minute <= m < b.minute, so the divisor is positive even when events
        // share a minute. Between 2.0 at minute 100 and 0.4 at minute 460, minute 280 has phase
        // pi/2 and height 1.2.
        const double phase = 3.141592653589793 * (m - a.minute) / (b.minute - a.minute);
        day.heights[m] = static_cast<float>((double(a.height) + b.height) / 2 +
                                            (double(a.height) - b.height) / 2 * std::cos(phase));
    }
    return day;
}

}  // namespace ebbon_cli
