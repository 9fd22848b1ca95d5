// Station files written back from a station: its module inputs, with local
// phase lags and every constituent listed.
#include "ebbon_host/station.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ebbon_host/constituents.hpp"

namespace ebbon_host {

namespace {

// A float as TOML reads it back to the same bits: the shortest form, with
// -0 written as a float (TOML's integer -0 is 0).
std::string toml_float(float value) {
    // The comparison is true for both zeros, so the sign bit has to tell them apart.
    if (value == 0.0f && std::signbit(value)) return "-0.0";
    // A whole value such as 13 comes out without a decimal point and is an integer to TOML; the
    // reader's number() takes integers as well.
    return fmt::format("{}", value);
}

}  // namespace

// Quotes the text and escapes what a basic string may not hold as it is. The test on the unsigned
// value matters: bytes of UTF-8 characters would be negative as signed chars and be taken for
// control characters, but so they pass through unchanged.
std::string toml_basic_string(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\u{:04X}", unsigned(c));
        else
            out += ch;
    }
    return out + "\"";
}

// Fields come out in a fixed order with the table last, because TOML assigns every key after a
// [table] header to that table. What is written keeps to the Reader's rules about which fields go
// together.
std::string station_to_toml(const Station& st) {
    std::string out;
    for (const std::string& line : st.notes) out += fmt::format("# {}\n", line);
    if (!st.dropped.empty()) {
        out += "# Constituents of the source that the module does not have, left out:\n#  ";
        for (const DroppedConstituent& d : st.dropped) out += fmt::format(" {} {} {},", d.name, d.amplitude, st.units);
        // Each entry ends in a comma; the last one is overwritten by the line end.
        out.back() = '\n';
        // The share is a fraction: 0.025 is shown as 2.50 %.
        out += fmt::format("# {:.2f} % of the summed amplitudes.\n", 100 * st.dropped_share);
    }
    if (!out.empty()) out += "\n";
    if (st.is_offset())
        out +=
            "# An offset station: the reference station's high and low waters, each\n"
            "# moved by its time and its height corrections.\n";
    else
        out +=
            "# The station as the module sees it: degree and minute fields, and each\n"
            "# constituent's amplitude and local phase lag (degrees, referred to the\n"
            "# station meridian and zone time UTC+9), in the module's order.\n";
    out += fmt::format("name = {}\n", toml_basic_string(st.name));
    // The two fields carry the exact values; the decimal degrees after them are only a comment for
    // people.
    out += fmt::format("latitude = [{}, {}]     # {} degrees, north positive\n", toml_float(st.lat_deg),
                       toml_float(st.lat_min), static_cast<float>(st.latitude()));
    out += fmt::format("longitude = [{}, {}]    # {} degrees, east positive\n", toml_float(st.lon_deg),
                       toml_float(st.lon_min), static_cast<float>(st.longitude()));
    const CurrentInfo* current = st.current.get();
    // Undoes what current_of did on reading: a squared current gets its unit \"knots^2\" back, and
    // its mean is written as mean_level in place of the 0 stored in the station.
    const bool squared = current && current->squared;
    // Left out for an offset station, where the Reader refuses this field.
    if (!st.is_offset())
        out += fmt::format("mean_level = {}\n",
                           toml_float(squared ? static_cast<float>(current->mean) : st.mean_level));
    out += fmt::format("units = {}\n", toml_basic_string(squared ? "knots^2" : st.units));
    if (current) {
        out += "kind = \"current\"          # speeds along the flood axis, flood positive\n";
        if (current->flood_direction != no_direction)
            out += fmt::format("flood_direction = {}     # degrees true\n", current->flood_direction);
        if (current->ebb_direction != no_direction) out += fmt::format("ebb_direction = {}\n", current->ebb_direction);
    }
    if (!st.datum.empty()) out += fmt::format("datum = {}\n", toml_basic_string(st.datum));
    if (!st.zone.empty()) out += fmt::format("zone = {}\n", toml_basic_string(st.zone));
    if (st.is_offset()) {
        // The reference is dereferenced for its name, so an offset station must have it loaded
        // before it is written. The file itself stores only the key, from which the reader
        // resolves the station again.
        out += fmt::format(
            "reference = {}     # {}\n\n[offsets]                 # [minutes to add, height "
            "factor, height to add in {}]\n",
            toml_basic_string(st.reference_key), st.reference->name, st.units);
        for (const auto& [key, pair] : {std::pair{"high", st.offsets.high}, std::pair{"low", st.offsets.low}})
            out += fmt::format("{:<5}= [{}, {}, {}]\n", key, pair.minutes, toml_float(pair.factor),
                               toml_float(pair.add));
        return out;
    }
    // The station holds local lags even if its source gave Greenwich ones, so this must say local;
    // otherwise reading the file back would shift them by the longitude a second time.
    out += "phase = \"local\"\n\n[constituents]\n";
    // The station's arrays and constituents() share one index. Constituents with zero amplitude
    // are listed too.
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        const std::string value = fmt::format("[{}, {}]", toml_float(st.amplitude[i]), toml_float(st.phase_lag[i]));
        out += fmt::format("{:<8}= {:<24}# {:2}, species {}\n", constituents()[i].symbol, value, i,
                           constituents()[i].species);
    }
    return out;
}

}  // namespace ebbon_host
