/*
 * Angle and unit arithmetic shared by the code that reads, converts and writes stations. Phase
 * lags are shifted to the station's meridian, decimal degrees are split into the two fields a
 * station keeps, and heights are scaled between feet, metres and centimetres. The sums run in
 * double and are narrowed to float last, so the edge cases lie where that rounding reaches 360 or
 * 60.
 */
#include "ebbon_host/station.hpp"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "ebbon_host/file_method.hpp"

namespace ebbon_host {

// The result lies in [0, 360). With greenwich 10, species 2 and longitude -100 the sum is -190,
// fmod keeps the sign, and adding 360 gives 170.
float local_phase(double greenwich, int species, double longitude) {
    double kappa = std::fmod(greenwich + species * longitude, 360.0);
    if (kappa < 0) kappa += 360.0;
    const float result = static_cast<float>(kappa);
    // A double just below 360 can round up to 360.0f, which would leave the range, so it wraps to
    // 0.
    return result >= 360.0f ? 0.0f : result;
}

// Both parts carry the sign of the value: -13.5 becomes -13 degrees and -30 minutes.
void split_degrees(double value, float& degrees, float& minutes) {
    double whole = std::trunc(value);
    minutes = static_cast<float>((value - whole) * 60.0);
    // Minutes that round to 60 as a float carry into the degrees.
    if (std::fabs(minutes) >= 60.0f) {
        // The carry moves away from zero, so a negative value goes one degree further down.
        whole += value < 0 ? -1.0 : 1.0;
        minutes = 0.0f;
    }
    degrees = static_cast<float>(whole) + 0.0f;  // no -0, which TOML cannot write as an integer
}

std::string short_unit(std::string_view unit) {
    if (unit == "feet" || unit == "foot") return "ft";
    if (unit == "meters" || unit == "metres" || unit == "meter" || unit == "metre") return "m";
    return std::string(unit);
}

// Throws StationError unless both names are known units of length; the lambda's 0 marks an unknown
// one.
double unit_factor(std::string_view from, std::string_view to) {
    auto metres = [](std::string_view unit) -> double {
        const std::string u = short_unit(unit);
        if (u == "ft") return 0.3048;
        if (u == "m") return 1.0;
        if (u == "cm") return 0.01;
        return 0.0;
    };
    const double a = metres(from), b = metres(to);
    if (a == 0 || b == 0)
        throw StationError(fmt::format("cannot convert heights from '{}' to '{}' (units: ft, m, cm)", from, to));
    if (a == b) return 1.0;
    // Exact where it can be: 1 ft = 0.3048 m = 30.48 cm.
    if (b == 0.01) return a == 0.3048 ? 30.48 : 100.0;
    if (a == 0.01) return b == 0.3048 ? 1 / 30.48 : 0.01;
    // Only feet to metres and metres to feet get this far.
    return a / b;
}

// An empty or equivalent target returns an unchanged copy, with the unit spelled as it was.
Station in_units(const Station& station, const std::string& to) {
    if (to.empty() || short_unit(to) == short_unit(station.units)) return station;
    const double k = unit_factor(station.units, to);
    auto scaled = [k](float value) { return static_cast<float>(double(value) * k); };
    Station st = station;
    st.units = short_unit(to);
    st.mean_level = scaled(st.mean_level);
    for (float& a : st.amplitude) a = scaled(a);
    for (DroppedConstituent& d : st.dropped) d.amplitude = scaled(d.amplitude);
    if (st.file_tides) st.file_tides = std::make_shared<const FileTides>(st.file_tides->scaled(k));
    if (st.reference) {
        // The reference is converted from its own unit, which may differ from this station's, so k
        // is not used for it. A new object replaces the shared one. Of the offsets only the added
        // heights scale: minutes are times and factors are ratios.
        st.reference = std::make_shared<const Station>(in_units(*st.reference, to));
        st.offsets.high.add = scaled(st.offsets.high.add);
        st.offsets.low.add = scaled(st.offsets.low.add);
    }
    return st;
}

}  // namespace ebbon_host
