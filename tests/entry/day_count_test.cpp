// Day of the year, including the months and days outside the calendar.
#include <gtest/gtest.h>

#include <cstdint>

#include "entry/entry.h"

TEST(day_of_year, calendar_days) {
    struct {
        int32_t y, m, d, want;
    } cases[] = {
        {2023, 1, 1, 0},   {2023, 2, 1, 31}, {2023, 12, 31, 364}, {2024, 12, 31, 365},
        {2023, 3, 1, 59},  {2024, 3, 1, 60}, {2000, 3, 1, 60},    {2100, 3, 1, 60},
        {1900, 2, 29, 59}, {-4, 3, 1, 60},   {-1, 3, 1, 59},      {0, 3, 1, 60},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(eb::day_of_year(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
    }
}

// Months outside 1..12 and days outside the month are counted, never looked
// up past the month table: below 1 is January, above 12 the end of December.
TEST(day_of_year, out_of_range_months_and_days) {
    struct {
        const char *label;
        int32_t y, m, d, want;
    } cases[] = {
        {"month 0 is January", 2023, 0, 10, 9},
        {"month INT32_MIN is January", 2023, INT32_MIN, 1, 0},
        {"month 13 day 1 follows 31 December", 2023, 13, 1, 365},
        {"month 13 in a leap year", 2024, 13, 1, 366},
        {"month 14 counts no further month", 2024, 14, 1, 366},
        {"month INT32_MAX", 2024, INT32_MAX, 1, 366},
        {"day 0 of January", 2023, 1, 0, -1},
        {"day 32 of January is 1 February", 2023, 1, 32, 31},
        {"day INT32_MIN wraps", 2023, 1, INT32_MIN, INT32_MAX},
        {"day INT32_MAX in March wraps", 2023, 3, INT32_MAX, INT32_MIN + 57},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(eb::day_of_year(c.y, c.m, c.d), c.want) << c.label;
    }
}

TEST(is_leap_year, every_fourth_year_without_century_rule) {
    for (int32_t y : {2000, 2024, 1900, 2100, 0, -4, INT32_MIN}) EXPECT_TRUE(eb::is_leap_year(y)) << y;
    for (int32_t y : {2023, 2001, -1, -3, INT32_MAX}) EXPECT_FALSE(eb::is_leap_year(y)) << y;
}
