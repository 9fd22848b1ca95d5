/*
 * Makes text fit to show or to compare: escaping control characters, turning Latin-1 into UTF-8,
 * and folding names to plain lower-case letters. printable and folded_name walk their input by
 * utf8_length, which gives the bytes in the next character, or 0 for a byte that starts no valid
 * one; they then step over that single byte, so bad input cannot stall them.
 */
#include "ebbon_host/text.hpp"

#include <fmt/format.h>

namespace ebbon_host {

namespace {

// Appends byte c: a newline, a tab, a backslash or another control
// character escaped as JSON escapes it, any other byte as it is.
void append_escaped_byte(std::string& out, unsigned char c) {
    if (c == '\n')
        out += "\\n";
    else if (c == '\t')
        out += "\\t";
    else if (c == '\\')
        out += "\\\\";
    else if (c < 0x20 || c == 0x7f)
        out += fmt::format("\\u{:04X}", unsigned(c));
    else
        out += char(c);
}

}  // namespace

// The limit counts bytes of escaped output, not of input, and the result can pass it by the dots
// and by whatever completes the last character. With limit 3, an a, a newline and bc give a\n and
// then the dots.
std::string escaped_excerpt(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Cut only before the first byte of a character.
        if (out.size() >= limit && (c & 0xC0) != 0x80) {
            out += "...";
            break;
        }
        append_escaped_byte(out, c);
    }
    return out;
}

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so the text must not be empty; both callers stop before the
    // end of theirs.
    const unsigned char c = byte(0);
    std::size_t n = 0;
    unsigned code = 0;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII, which is why
    // the later overlong test needs no case for two bytes.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, code = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, code = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, code = c & 0x07u;
    else
        return 0;
    if (text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    if ((n == 3 && code < 0x800) || (n == 4 && code < 0x10000) || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return n;
}

}  // namespace

std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // A Latin-1 byte is its own code point and needs at most two bytes: 0xE9 becomes C3
            // A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Gives names that differ in case or accents one key. A precomposed é and an e followed by U+0301
// both end as e, the first through the table and the second by dropping the combining mark.
std::string folded_name(std::string_view text) {
    // U+00C0 to U+00FF without accents, in lower case; × and ÷ stay.
    static constexpr const char* latin1_letters[64] = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "×", "o", "u", "u", "u", "u", "y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "÷", "o", "u", "u", "u", "u", "y", "th", "y",
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8_length(text.substr(i));
        if (n == 2) {
            const unsigned code = (unsigned(static_cast<unsigned char>(text[i])) & 0x1Fu) << 6 |
                                  (unsigned(static_cast<unsigned char>(text[i + 1])) & 0x3Fu);
            // Combining marks, U+0300 to U+036F, match neither branch and so are dropped; other
            // two-byte characters outside the table are copied unchanged.
            if (code >= 0xC0 && code <= 0xFF)
                out += latin1_letters[code - 0xC0];
            else if (code < 0x300 || code > 0x36F)
                out.append(text.substr(i, 2));
            i += 2;
        } else if (n <= 1) {
            out += ascii_lower(text[i]);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Output is valid UTF-8 whatever the input. Backslashes are escaped as well, so an escape written
// here cannot be mistaken for the same characters in the text.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_length(text.substr(i));
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
            continue;
        }
        if (n == 1)
            append_escaped_byte(out, c);
        else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            out += fmt::format("\\u{:04X}", unsigned(static_cast<unsigned char>(text[i + 1])));
        else
            out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace ebbon_host
