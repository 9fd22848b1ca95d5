/*
 * Writes JSON straight into a growing buffer, without building a document first. Values, keys and
 * opening brackets call separate, which decides on a comma from three pieces of state: the nesting
 * depth, one started_ bit per level, and whether a key was just written.
 */
#include "ebbon_host/json_writer.hpp"

#include "ebbon_host/float_text.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

namespace ebbon_host {
namespace {

// Text that nlohmann writes between the quotes as it is: printable ASCII
// apart from the quote and the backslash.
bool plain(std::string_view s) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    }
    return true;
}

// The widest number nlohmann writes for a float (-1.17549435e-38) or a
// double, with room to spare.
constexpr std::size_t widest_number = 32;

char* put_float(char* p, float x) { return json_float(p, x); }

// A double (a position, a distance), by nlohmann's own conversion.
char* put_float(char* p, double x) {
    if (!std::isfinite(x)) return std::copy_n("null", 4, p);
    return nlohmann::detail::to_chars(p, p + widest_number, x);
}

template <class Float>
void put_float(fmt::memory_buffer& out, Float x) {
    char digits[widest_number];
    out.append(digits, put_float(digits, x));
}

}  // namespace

// A value after a key takes no comma, as the key has already dealt with it. At depth 0 there is no
// level bit to test, so nothing is written.
void JsonWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ == 0) return;
    const std::uint64_t bit = std::uint64_t(1) << (depth_ - 1);
    if (started_ & bit) out_.push_back(',');
    started_ |= bit;
}

void JsonWriter::open(char bracket) {
    separate();
    out_.push_back(bracket);
    assert(depth_ < 64);
    ++depth_;
    // An earlier sibling at this depth may have left the bit set, which would put a comma before
    // the first element.
    started_ &= ~(std::uint64_t(1) << (depth_ - 1));
}

void JsonWriter::close(char bracket) {
    assert(depth_ > 0 && !after_key_);
    --depth_;
    out_.push_back(bracket);
}

void JsonWriter::key(std::string_view name) {
    // Going through value gives the key its comma and its escaping; after_key_ is set only
    // afterwards, for the value to come.
    value(name);
    out_.push_back(':');
    after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
    separate();
    if (plain(text)) {
        out_.push_back('"');
        put(text);
        out_.push_back('"');
        return;
    }
    // With the replace handler, invalid UTF-8 becomes U+FFFD instead of making dump throw.
    put(nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonWriter::value(float number) {
    separate();
    put_float(out_, number);
}

void JsonWriter::value(double number) {
    separate();
    put_float(out_, number);
}

void JsonWriter::value(std::int64_t number) {
    separate();
    fmt::format_to(std::back_inserter(out_), "{}", number);
}

void JsonWriter::float_array(std::span<const float> values, std::size_t step) {
    begin_array();
    // Rounded up: 10 values with step 3 give 4 numbers (indices 0, 3, 6, 9). The step must not be
    // zero. Room for the widest case is taken at once, so p stays valid throughout the loop, and
    // the surplus is cut off afterwards.
    const std::size_t count = (values.size() + step - 1) / step, start = out_.size();
    out_.resize(start + count * (widest_number + 1));
    char* p = out_.data() + start;
    for (std::size_t i = 0; i < values.size(); i += step) {
        if (i > 0) *p++ = ',';
        p = put_float(p, values[i]);
    }
    out_.resize(std::size_t(p - out_.data()));
    started_ |= std::uint64_t(1) << (depth_ - 1);
    end_array();
}

void JsonWriter::boolean(bool b) {
    separate();
    put(b ? "true" : "false");
}

void JsonWriter::null() {
    separate();
    put("null");
}

}  // namespace ebbon_host
