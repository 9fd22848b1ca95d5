#include "ebbon_host/float_text.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fmt/compile.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ebbon_host {
namespace {

// The significand's decimal digits (at most 9 for a float), in `out`;
// returns how many.
int put_digits(char* out, std::uint32_t v) { return int(fmt::format_to(out, FMT_COMPILE("{}"), v) - out); }

// dig.its: the first n of k digits, the point, the rest (k - n <= 8).
char* put_point(char* p, const char* digits, int k, int n) {
    std::memcpy(p, digits, 8);
    p[n] = '.';
    std::memcpy(p + n + 1, digits + n, 8);
    return p + k + 1;
}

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

}  // namespace

// nlohmann's layout: fixed point from 1e-4 up to 6 digits before the point,
// "47.0" for a whole number, else "1.234567e+06".  Where Dragonbox and
// nlohmann's Grisu2 can give different digits (borderline, a few floats in
// a thousand), nlohmann's own conversion is used.
char* json_float(char* p, float x) {
    if (!std::isfinite(x)) return std::copy_n("null", 4, p);
    if (std::signbit(x)) {
        *p++ = '-';
        x = -x;
    }
    if (x == 0) return std::copy_n("0.0", 3, p);
    const auto shortest = fmt::detail::dragonbox::to_decimal(x);
    if (borderline(x, shortest.significand, shortest.exponent)) return nlohmann::detail::to_chars(p, p + 32, x);
    char digits[16] = {};
    const int k = put_digits(digits, shortest.significand);
    const int n = k + shortest.exponent;  // digits before the point
    constexpr int fixed_limit = std::numeric_limits<float>::digits10;
    if (0 < n && n < k && n <= fixed_limit) return put_point(p, digits, k, n);
    std::memcpy(p, digits, 16);
    return nlohmann::detail::dtoa_impl::format_buffer(p, k, shortest.exponent, -4, fixed_limit);
}

// fmt's layout of the shortest digits: fixed point for exponents of the
// first digit from -4 to 15, with no point for a whole number, else
// "d.ddde+XX" with at least two digits of exponent.
char* csv_float(char* p, float x) {
    if (!std::isfinite(x)) return fmt::format_to(p, FMT_COMPILE("{}"), x);
    if (std::signbit(x)) {
        *p++ = '-';
        x = -x;
    }
    if (x == 0) {
        *p++ = '0';
        return p;
    }
    const auto shortest = fmt::detail::dragonbox::to_decimal(x);
    char digits[16] = {};
    const int k = put_digits(digits, shortest.significand), e = shortest.exponent;
    const int first = e + k - 1;  // the exponent of the first digit
    if (first < -4 || first >= 16) {
        *p++ = digits[0];
        if (k > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, 8);
            p += k - 1;
        }
        *p++ = 'e';
        *p++ = first < 0 ? '-' : '+';
        const int a = first < 0 ? -first : first;
        if (a >= 100) *p++ = char('0' + a / 100);
        *p++ = char('0' + a / 10 % 10);
        *p++ = char('0' + a % 10);
        return p;
    }
    if (e >= 0) {  // a whole number: the digits and e zeros
        std::memcpy(p, digits, 16);
        std::memset(p + k, '0', 16);
        return p + k + e;
    }
    if (first >= 0) return put_point(p, digits, k, k + e);
    // 0.000ddd
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', 4);
    p += -first - 1;
    std::memcpy(p, digits, 16);
    return p + k;
}

}  // namespace ebbon_host
