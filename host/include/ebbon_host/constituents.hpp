// The 60 harmonic constituents in the order the module expects them, and the
// names a station file may use for them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ebbon.h"

namespace ebbon_host {

struct Constituent {
    std::string_view symbol;  // ASCII symbol, as written in a station template
    std::string_view greek;   // the symbol with its Greek letter, or empty
    int species;              // cycles per day: multiplier of the longitude
};

// Index 0..59 is the position in the module's amplitude and phase arrays.
const std::array<Constituent, EBBON_CONSTITUENTS>& constituents();

// Index of the constituent called `name`: its ASCII symbol, its Greek form or
// a common alias (LDA2), compared without regard to ASCII letter case.
std::optional<int> find_constituent(std::string_view name);

// All symbols, separated by spaces, for error messages.
std::string symbol_list();

}  // namespace ebbon_host
