// entry.h - the daily entry's own pieces: the calendar day count.
#ifndef EBBON_ENTRY_ENTRY_H
#define EBBON_ENTRY_ENTRY_H

#include <cstdint>

namespace eb {

// Days of January .. December in a common year.
extern const int32_t month_lengths[12];

bool is_leap_year(int32_t year);
int32_t day_of_year(int32_t year, int32_t month, int32_t day);

}  // namespace eb

#endif
