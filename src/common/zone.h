// zone.h - the module's one zone: every local day and clock is zone time
// UTC+9, nine hours east of Universal Time, without daylight saving time.
// The offset itself is the public header's EBBON_ZONE_MINUTES.
#ifndef EBBON_COMMON_ZONE_H
#define EBBON_COMMON_ZONE_H

#include "ebbon.h"

namespace eb {

// Hours from 00:00 UTC forward to 00:00 UTC+9 of the same date: 540 / 60,
// exactly 9.
constexpr double zone_hours = EBBON_ZONE_MINUTES / 60.0;

}  // namespace eb

#endif
