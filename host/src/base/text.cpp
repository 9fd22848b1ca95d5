#include "ebbon_host/text.hpp"

#include <fmt/format.h>

namespace ebbon_host {

std::string escaped_excerpt(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Cut only before the first byte of a character.
        if (out.size() >= limit && (c & 0xC0) != 0x80) {
            out += "...";
            break;
        }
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
    return out;
}

}  // namespace ebbon_host
