#include "forecast.hpp"

namespace ebbon_cli {

void predict(const Station& st, CivilDate date, std::array<float, EBBON_MINUTES>& heights,
             float& sunrise, float& sunset) {
    const ebbon_date d{date.year, date.month, date.day};
    ebbon_station block{st.lat_deg, st.lat_min, st.lon_deg, st.lon_min, st.mean_level, 0.0f, 0.0f};
    ebbon(&d, &block, st.amplitude.data(), st.phase_lag.data(), heights.data());
    sunrise = block.sunrise;
    sunset = block.sunset;
}

const std::array<float, EBBON_MINUTES>& Forecast::heights(long day_count) {
    auto found = cache_.find(day_count);
    if (found == cache_.end()) {
        // Days are asked for in order, so only the latest few are kept.
        while (cache_.size() >= 4) cache_.erase(cache_.begin());
        Raw& raw = cache_[day_count];
        predict(station_, civil_from_days(day_count), raw.heights, raw.sunrise, raw.sunset);
        found = cache_.find(day_count);
    }
    return found->second.heights;
}

Day Forecast::day(CivilDate date) {
    const long n = days_from_civil(date);
    std::vector<float> window;
    window.reserve(3 * EBBON_MINUTES);
    for (long k = n - 1; k <= n + 1; ++k) {
        const auto& h = heights(k);
        window.insert(window.end(), h.begin(), h.end());
    }
    Day day{date, heights(n), cache_[n].sunrise, cache_[n].sunset, {}};
    for (const Extreme& e : find_extremes(window, EBBON_MINUTES, 2 * EBBON_MINUTES))
        day.extremes.push_back({static_cast<int>(e.index - EBBON_MINUTES), e.kind, e.height});
    return day;
}

}  // namespace ebbon_cli
