// The principal phases of a span, found once a process: a forecast of one
// local day searches the phases of the 8 days from its start, which every
// station in the same zone asks for again on the same date.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ebbon_host/moon.hpp"

namespace ebbon_host {

// moon_phases(from, to), the very same events, computed once for each
// span asked and kept (at most a few tens of thousands of spans; past them
// the memo starts afresh).  Safe to call from several threads at once.
std::shared_ptr<const std::vector<MoonEvent>> kept_moon_phases(std::int64_t from, std::int64_t to);

}  // namespace ebbon_host
