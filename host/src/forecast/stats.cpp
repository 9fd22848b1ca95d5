/*
 * Gathers the heights, waters and sun events of added days, then reduces them to means and
 * extremes for a period. Minutes are summed as they come, but waters are kept one by one, because
 * result() groups them by tidal day. Days must be added in time order, since that grouping walks
 * the waters once, forwards.
 */
#include "ebbon_host/stats.hpp"

#include <cmath>

namespace ebbon_host {

void StatsAccumulator::add(const Day& day) {
    for (int m = 0; m < day.span.minutes && std::size_t(m) < day.heights.size(); ++m) {
        const float h = day.heights[std::size_t(m)];
        // One NaN would turn the whole sum, and so the mean level, into NaN.
        if (std::isnan(h)) continue;
        sum_ += double(h);
        ++minutes_;
    }
    for (const TideEvent& e : day.extremes) waters_.push_back({(day.span.start + e.minute) * 60, e.kind, e.height});
    for (const SunEvent& e : day.sun) ++(e.kind == SunKind::sunrise ? sunrises_ : sunsets_);
}

TideStats StatsAccumulator::result(std::int64_t from, std::int64_t to) const {
    TideStats s;
    s.from = from;
    s.to = to;
    s.minutes = minutes_;
    s.mean_level = minutes_ > 0 ? sum_ / double(minutes_) : std::nan("");
    s.sunrises = sunrises_;
    s.sunsets = sunsets_;
    double high_sum = 0, low_sum = 0;
    for (const Water& w : waters_) {
        if (w.kind == TideKind::high) {
            ++s.highs;
            high_sum += w.height;
            // The strict comparison keeps the earliest of equal highest waters, as it does for the
            // lowest below.
            if (!s.highest || w.height > s.highest->height) s.highest = WaterAt{w.at, w.height};
        } else {
            ++s.lows;
            low_sum += w.height;
            if (!s.lowest || w.height < s.lowest->height) s.lowest = WaterAt{w.at, w.height};
        }
    }
    if (s.highs > 0) s.mean_high_water = high_sum / s.highs;
    if (s.lows > 0) s.mean_low_water = low_sum / s.lows;
    if (s.mean_high_water && s.mean_low_water) s.mean_range = *s.mean_high_water - *s.mean_low_water;

    // The division drops a part tidal day at the end; its waters still count in the means above.
    s.tidal_days = int((to - from) / tidal_day_seconds);
    double hh_sum = 0, ll_sum = 0;
    int hh_days = 0, ll_days = 0;
    std::size_t next = 0;
    for (int k = 0; k < s.tidal_days; ++k) {
        const std::int64_t end = from + std::int64_t(k + 1) * tidal_day_seconds;
        std::optional<float> hh, ll;
        // `next` carries on from one tidal day to the next, so each water is counted in one day at
        // most.
        for (; next < waters_.size() && waters_[next].at < end; ++next) {
            const Water& w = waters_[next];
            if (w.kind == TideKind::high && (!hh || w.height > *hh)) hh = w.height;
            if (w.kind == TideKind::low && (!ll || w.height < *ll)) ll = w.height;
        }
        // A tidal day without a high water adds nothing to the divisor. Highs of 5.0 and 5.4 one
        // day and 5.2 the next give (5.4 + 5.2) / 2 = 5.3.
        if (hh) hh_sum += *hh, ++hh_days;
        if (ll) ll_sum += *ll, ++ll_days;
    }
    if (hh_days > 0) s.mean_higher_high_water = hh_sum / hh_days;
    if (ll_days > 0) s.mean_lower_low_water = ll_sum / ll_days;
    return s;
}

}  // namespace ebbon_host
