/*
 * Checks date parsing against valid and invalid texts, then day counts against known values and a
 * walk through two centuries. The walk steps by days_in_month, so the conversions are compared
 * with a separately kept calendar.
 */
#include <gtest/gtest.h>

#include "ebbon_host/civil_date.hpp"

using namespace ebbon_host;

// Century years are leap only when divisible by 400, hence 2000-02-29 passes and 2100-02-29 fails.
TEST(CivilDate, ParsesOnlyRealCalendarDays) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"2024-03-01", true},   {"2024-02-29", true},  {"2000-02-29", true},  {"2023-12-31", true},
        {"2024-02-30", false},  {"2023-02-29", false}, {"2100-02-29", false}, {"2024-13-01", false},
        {"2024-00-10", false},  {"2024-04-31", false}, {"2024-01-00", false}, {"2024-1-01", false},
        {"2024/01/01", false},  {"20240101", false},   {"2024-01-0x", false}, {"", false},
        {"2024-01-01 ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_date(c.text).has_value(), c.valid) << c.text;
    EXPECT_EQ(*parse_date("2024-03-01"), (CivilDate{2024, 3, 1}));
}

TEST(CivilDate, DayCountsAgreeWithTheCalendar) {
    EXPECT_EQ(days_from_civil({1970, 1, 1}), 0);
    // 30 years of 365 days, 7 leap days, then 31 + 29 days: 10950 + 7 + 60 = 11017.
    EXPECT_EQ(days_from_civil({2000, 3, 1}), 11017);
    EXPECT_EQ(days_from_civil({1900, 12, 31}), -25203);
    // Every day from 1900 to 2100 follows the one before it.
    CivilDate d{1900, 1, 1};
    // The count and the date advance independently; ASSERT stops at the first mismatch instead of
    // reporting every later day.
    for (long n = days_from_civil(d); d.year <= 2100; ++n) {
        ASSERT_EQ(days_from_civil(d), n) << format_date(d);
        ASSERT_EQ(civil_from_days(n), d) << n;
        d = d.day < days_in_month(d.year, d.month) ? CivilDate{d.year, d.month, d.day + 1}
            : d.month < 12                         ? CivilDate{d.year, d.month + 1, 1}
                                                   : CivilDate{d.year + 1, 1, 1};
    }
    EXPECT_EQ(add_days({2024, 2, 28}, 1), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(add_days({2024, 3, 1}, -1), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(add_days({2023, 12, 31}, 1), (CivilDate{2024, 1, 1}));
}
