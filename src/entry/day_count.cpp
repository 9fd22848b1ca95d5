// day_count.cpp - the 0-based day of the year of a civil date.
#include "common/int32_ops.h"
#include "entry/entry.h"

namespace eb {

const int32_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// is_leap_year - every year divisible by 4 (truncating division leaves
// remainder 0), without the century rule: 1900 and 2100 are leap years.
bool is_leap_year(int32_t year) { return year % 4 == 0; }

// day_of_year - (day - 1) plus the lengths of the months before month.
//
//   year   calendar year (for February's length)
//   month  1..12; below 1 counts as January, above 12 counts all twelve
//          months (month 13 day 1 is the day after 31 December)
//   day    day of the month, unchecked: day 0 of January gives -1
//
// The sum wraps in two's complement for days near the int32 limits.
int32_t day_of_year(int32_t year, int32_t month, int32_t day) {
    int32_t count = wrap_sub(day, 1);
    const int32_t months_before = month < 1 ? 0 : (month > 12 ? 12 : month - 1);
    for (int32_t m = 0; m < months_before; ++m) {
        const int32_t length = (m == 1 && is_leap_year(year)) ? 29 : month_lengths[m];
        count = wrap_add(count, length);
    }
    return count;
}

}  // namespace eb
