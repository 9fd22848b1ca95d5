/*
 * Keeps the one table of constituents that the name lookup and the printed list both read, and in
 * which a row's position is its index everywhere else.
 */
#include "ebbon_host/constituents.hpp"

#include <utility>

#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// The order must not change: the name tables of the conversion give positions as numbers, such as
// 30 for M2 and 32 for lambda2. The last field is the species, 0 for the long-period rows.
constexpr std::array<Constituent, EBBON_CONSTITUENTS> table{{
    {"Sa", "", 0},   {"Ssa", "", 0},      {"Mm", "", 0},        {"MSf", "", 0},    {"Mf", "", 0},
    {"2Q1", "", 1},  {"sigma1", "σ1", 1}, {"Q1", "", 1},        {"rho1", "ρ1", 1}, {"O1", "", 1},
    {"MP1", "", 1},  {"M1", "", 1},       {"chi1", "χ1", 1},    {"pi1", "π1", 1},  {"P1", "", 1},
    {"S1", "", 1},   {"K1", "", 1},       {"psi1", "ψ1", 1},    {"phi1", "φ1", 1}, {"theta1", "θ1", 1},
    {"J1", "", 1},   {"SO1", "", 1},      {"OO1", "", 1},       {"OQ2", "", 2},    {"MNS2", "", 2},
    {"2N2", "", 2},  {"mu2", "μ2", 2},    {"N2", "", 2},        {"nu2", "ν2", 2},  {"OP2", "", 2},
    {"M2", "", 2},   {"MKS2", "", 2},     {"lambda2", "λ2", 2}, {"L2", "", 2},     {"T2", "", 2},
    {"S2", "", 2},   {"R2", "", 2},       {"K2", "", 2},        {"MSN2", "", 2},   {"KJ2", "", 2},
    {"2SM2", "", 2}, {"MO3", "", 3},      {"M3", "", 3},        {"SO3", "", 3},    {"MK3", "", 3},
    {"SK3", "", 3},  {"MN4", "", 4},      {"M4", "", 4},        {"SN4", "", 4},    {"MS4", "", 4},
    {"MK4", "", 4},  {"S4", "", 4},       {"SK4", "", 4},       {"2MN6", "", 6},   {"M6", "", 6},
    {"MSN6", "", 6}, {"2MS6", "", 6},     {"2MK6", "", 6},      {"2SM6", "", 6},   {"MSK6", "", 6},
}};

// Other names in use for the same constituents.
constexpr std::pair<std::string_view, std::string_view> aliases[] = {
    {"LDA2", "lambda2"},
};

}  // namespace

const std::array<Constituent, EBBON_CONSTITUENTS>& constituents() { return table; }

std::optional<int> find_constituent(std::string_view name) {
    // An alias is replaced by its symbol before the search, so "LDA2" finds lambda2 at 32.
    for (const auto& [alias, symbol] : aliases)
        if (equal_ignoring_case(name, alias)) name = symbol;
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        const Constituent& c = table[i];
        // Symbols ignore case, Greek forms must match exactly. Without the test for an empty Greek
        // form, an empty name would match Sa.
        if (equal_ignoring_case(name, c.symbol) || (!c.greek.empty() && name == c.greek)) return i;
    }
    return std::nullopt;
}

std::string symbol_list() {
    std::string out;
    for (const Constituent& c : table) {
        if (!out.empty()) out += ' ';
        out += c.symbol;
    }
    return out;
}

}  // namespace ebbon_host
