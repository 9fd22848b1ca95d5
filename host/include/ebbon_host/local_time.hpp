// Local clock times: a date or a date and time as a person writes it, and
// the instant it names in a zone, including on the days the clock changes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/zone.hpp"

namespace ebbon_host {

// YYYY-MM-DD, or YYYY-MM-DDTHH:MM (a space for the T, and :SS, allowed).
struct LocalDateTime {
    CivilDate date;
    int seconds = 0;        // after midnight on the local clock
    bool has_time = false;  // a time was given
};
std::optional<LocalDateTime> parse_local_date_time(std::string_view text);

// Which instant a local time names where the clock gives it twice (the
// hour the clock goes back): the earlier or the later; `none` refuses.
enum class Fold { none, earlier, later };

// A local time the zone's clock skips or shows twice, asked for without a
// fold.
struct FoldError : std::runtime_error {
    using std::runtime_error::runtime_error;
    bool skipped = false;  // the clock jumps over it; else it reads it twice
};

// The UTC instant (seconds since 1970) of a local clock time in the zone.
// A time shown twice is the earlier or the later of its two instants, as
// `fold` says; a time the clock jumps over is, with either fold, the
// instant of the jump (the first of the new offset).  With Fold::none both
// throw FoldError.
std::int64_t utc_of_local(const Zone& zone, CivilDate date, int seconds, Fold fold);

}  // namespace ebbon_host
