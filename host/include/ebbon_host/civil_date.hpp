// Calendar dates in the Gregorian calendar, and the arithmetic the
// commands need on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ebbon_host {

struct CivilDate {
    int year;
    int month;
    int day;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Years the module's own calendar agrees with the Gregorian one.
inline constexpr int first_year = 1901;
inline constexpr int last_year = 2099;

// a / b rounded toward minus infinity (b > 0): the day or minute that
// holds an instant counted from 1970.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Whether a date lies in those years.
inline bool within_years(CivilDate d) { return d.year >= first_year && d.year <= last_year; }

bool is_leap_year(int year);
int days_in_month(int year, int month);

// Days since 1970-01-01 and back.
long days_from_civil(CivilDate d);
CivilDate civil_from_days(long days);
CivilDate add_days(CivilDate d, long n);

// Parses YYYY-MM-DD; empty when the text is not of that form or names no
// day of the calendar (2024-02-30, month 13).
std::optional<CivilDate> parse_date(std::string_view text);
std::string format_date(CivilDate d);

}  // namespace ebbon_host
