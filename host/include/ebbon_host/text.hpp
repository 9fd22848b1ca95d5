// Comparisons of names that ignore ASCII letter case, for constituent
// symbols, station ids and station names; text of Latin-1 made UTF-8, and
// names folded for a search that ignores case and accents.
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

// ISO-8859-1 (Latin-1) text, the encoding of a harmonics file's strings,
// as UTF-8: each byte is the code point of its value.
std::string latin1_to_utf8(std::string_view text);

// UTF-8 text folded for comparing names: letters of Latin-1 lower case and
// without their accents (Mayagüez and MAYAGUEZ give mayaguez, ß gives ss,
// Æ ae), combining accents (U+0300 to U+036F) left out, every other
// character as it is.
std::string folded_name(std::string_view text);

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
