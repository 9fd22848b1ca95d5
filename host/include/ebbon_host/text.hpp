// Comparisons of names that ignore ASCII letter case, for constituent
// symbols, station ids and station names.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace ebbon_host {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// Whether `text` contains `part`, letter case aside.
inline bool contains_ignoring_case(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }) != text.end();
}

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && contains_ignoring_case(a, b);
}

// Whether the text holds a control character (C0, DEL).
inline bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The text for a message: control characters written as \n, \t or \u00XX,
// a backslash doubled, one line, and cut after `limit` bytes (at a whole
// UTF-8 character) with "...".
std::string escaped_excerpt(std::string_view text, std::size_t limit = 60);

// The text for a terminal, whole: control characters (C0, DEL and the C1
// controls U+0080 to U+009F) written as \n, \t or \u00XX, a backslash
// doubled, and each byte that is not part of valid UTF-8 replaced by
// U+FFFD, as the JSON writer replaces it.  For strings of unknown origin
// (a harmonics file's ids and names) in text output.
std::string printable(std::string_view text);

}  // namespace ebbon_host
