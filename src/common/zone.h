// zone.h - the module's one zone: every local day and clock is zone time
// UTC+9, nine hours east of Universal Time, without daylight saving time.
#ifndef EBBON_COMMON_ZONE_H
#define EBBON_COMMON_ZONE_H

namespace eb {

// Hours from 00:00 UTC forward to 00:00 UTC+9 of the same date.
constexpr double zone_hours = 9.0;

}  // namespace eb

#endif
