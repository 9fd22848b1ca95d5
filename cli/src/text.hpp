// Comparisons of names that ignore ASCII letter case, for constituent
// symbols, station ids and station names.
#pragma once

#include <algorithm>
#include <string_view>

namespace ebbon_cli {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// Whether `text` contains `part`, letter case aside.
inline bool contains_ignoring_case(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }) != text.end();
}

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && contains_ignoring_case(a, b);
}

}  // namespace ebbon_cli
