/*
 * Turns calendar dates into a count of days from 1970-01-01 and back, and reads and writes them as
 * YYYY-MM-DD. Date arithmetic goes through the count: add_days converts, adds and converts back.
 * The two conversions are inverses and must share the same March-based year and the same shift of
 * 719468. Ranges are checked in parse_date; the arithmetic takes its dates as valid.
 */
#include "ebbon_host/civil_date.hpp"

#include <chrono>

#include <fmt/format.h>

namespace ebbon_host {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

// Day counts in the proleptic Gregorian calendar, with the year taken to
// start on 1 March so that the leap day falls at its end.
long days_from_civil(CivilDate d) {
    const long y = d.year - (d.month <= 2 ? 1 : 0);
    // Rounds down for negative years too: y = -1 gives era -1 and year_of_era 399, so year_of_era
    // stays within 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long year_of_era = y - era * 400;
    const long month_from_march = (d.month + 9) % 12;
    // (153 * m + 2) / 5 is the days before month m counted from March: 0 for March, 31 for April,
    // 61 for May.
    const long day_of_year = (153 * month_from_march + 2) / 5 + d.day - 1;
    const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(long days) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long day_of_era = days - era * 146097;
    // Takes out the leap days before dividing, or the last day of a leap year would spill into the
    // next: day 1460 gives (1460 - 1) / 365 = 3, not 4.
    const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Inverts the month formula of days_from_civil: day 30 gives 152 / 153 = 0 (March), day 31
    // gives 157 / 153 = 1 (April).
    const long month_from_march = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    const int month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    const long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

CivilDate add_days(CivilDate d, long n) { return civil_from_days(days_from_civil(d) + n); }

std::optional<CivilDate> parse_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day) return std::nullopt;
    if (*month < 1 || *month > 12) return std::nullopt;
    // Must follow the month check, as days_in_month indexes its table with month - 1.
    if (*day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
    return CivilDate{*year, *month, *day};
}

std::string format_date(CivilDate d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

}  // namespace ebbon_host
