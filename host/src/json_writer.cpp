#include "json_writer.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/compile.h>
#include <nlohmann/json.hpp>

namespace ebbon_cli {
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

}  // namespace

// Whether a * 2^a2 equals b * 10^e exactly (a, b > 0): their odd parts and
// their powers of two agree.
bool equal(std::uint64_t a, int a2, std::uint64_t b, int e) {
    const int i = std::countr_zero(a), j = std::countr_zero(b);
    a >>= i;
    b >>= j;
    if (a2 + i != e + j) return false;
    for (int k = 0; k < std::abs(e); ++k) {  // 5^|e| on its side, while equality can hold
        std::uint64_t& side = e < 0 ? a : b;
        if (side > (std::uint64_t(1) << 40)) return false;
        side *= 5;
    }
    return a == b;
}

// Whether the shortest decimal significand * 10^exponent of a float is one
// where Dragonbox and nlohmann's Grisu2 may choose differently: the float
// lies exactly halfway between two shortest decimals (Dragonbox rounds to
// even), or the decimal lies exactly on the edge of the float's rounding
// interval (Dragonbox takes the edge when the float's significand is even,
// Grisu2 never).
bool borderline(float x, std::uint32_t significand, int exponent) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = int(bits >> 23 & 0xff);
    std::uint64_t m = bits & 0x7fffff;  // x = m * 2^q
    int q = -149;
    if (biased > 0) {
        m |= std::uint64_t(1) << 23;
        q = biased - 150;
    }
    const std::uint64_t s = significand;
    // Each equality below needs its powers of two to agree (2s +- 1 and
    // 2m +- 1 are odd); for nearly every float none does.
    const int m2 = std::countr_zero(m), s2 = std::countr_zero(s);
    if (q + 1 + m2 != exponent && q - 1 != exponent + s2 && q - 2 != exponent + s2) return false;
    return equal(m, q + 1, 2 * s + 1, exponent) || equal(m, q + 1, 2 * s - 1, exponent) ||
           equal(2 * m + 1, q - 1, s, exponent) || equal(2 * m - 1, q - 1, s, exponent) ||
           (biased > 1 && m == std::uint64_t(1) << 23 && equal(4 * m - 1, q - 2, s, exponent));
}

// A float as nlohmann writes it: the shortest digits that read back to the
// same float, laid out by nlohmann's own routine (fixed point from 1e-4 up
// to 6 digits before the point, "47.0" for a whole number, else
// "1.234567e+06").  The digits are fmt's own conversion (Dragonbox), once
// per value; where it and nlohmann's Grisu2 can differ (borderline, a
// few floats in a thousand), nlohmann's is used.  json_float_check tries
// every finite float.
char* json_float(char* p, float x) {
    if (!std::isfinite(x)) return std::copy_n("null", 4, p);
    if (std::signbit(x)) {
        *p++ = '-';
        x = -x;
    }
    if (x == 0) return std::copy_n("0.0", 3, p);
    const auto shortest = fmt::detail::dragonbox::to_decimal(x);
    if (borderline(x, shortest.significand, shortest.exponent)) return nlohmann::detail::to_chars(p, p + widest_number, x);
    const char* end = fmt::format_to(p, FMT_COMPILE("{}"), shortest.significand);
    return nlohmann::detail::dtoa_impl::format_buffer(p, int(end - p), shortest.exponent, -4,
                                                       std::numeric_limits<float>::digits10);
}

namespace {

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
    started_ &= ~(std::uint64_t(1) << (depth_ - 1));
}

void JsonWriter::close(char bracket) {
    assert(depth_ > 0 && !after_key_);
    --depth_;
    out_.push_back(bracket);
}

void JsonWriter::key(std::string_view name) {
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

void JsonWriter::null() {
    separate();
    put("null");
}

}  // namespace ebbon_cli
