// Heights as a printed tide table gives them: two decimals in feet, three
// in metres, one in centimetres.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace ebbon_host {

inline int table_decimals(std::string_view units) { return units == "m" ? 3 : units == "cm" ? 1 : 2; }

inline std::string table_height(float height, std::string_view units) {
    // No "-0.00": a height that rounds to zero is written 0.
    const int decimals = table_decimals(units);
    std::string s = fmt::format("{:.{}f}", height, decimals);
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace ebbon_host
