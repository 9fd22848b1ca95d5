// Month calendars of predicted days: one row a day with its high and low
// waters, sunrise and sunset (and the moon's phase, where a day has one),
// as text, as one self-contained HTML file, or as a PDF drawn by cairo.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ebbon_host/forecast.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// One cell of a day's tides or sun.
struct CalendarTime {
    std::string clock;   // "HH:MM", with the abbreviation on a day the clock changes ("01:12 EST")
    std::string height;  // rounded as a table prints it ("9.41"); empty for the sun
    TideKind kind = TideKind::high;
    // A current's event: 'F' maximum flood, 'E' maximum ebb, 'S' slack
    // (`height` its signed speed, empty at slack); 0 for a tide's.
    char mark = 0;
};
// The cell's letter, "H", "L", "F", "E" or "S", and its class in HTML:
// "high", "low", "flood", "ebb" or "slack".
const char* calendar_letter(const CalendarTime& t);
const char* calendar_class(const CalendarTime& t);
// The cell as HTML and PDF write it: "06:01 F 0.93", "02:54 S".
std::string calendar_cell(const CalendarTime& t);

// One day of the calendar, everything already in words.
struct CalendarRow {
    CivilDate date;
    std::string weekday;                // "Mon"
    std::vector<CalendarTime> tides;    // high and low waters in time order
    std::vector<CalendarTime> sunrise;  // usually one each; none on polar days and nights
    std::vector<CalendarTime> sunset;
    std::string sun_note;      // "sun up all day" / "sun down all day", else empty
    std::string clock_change;  // "EST to EDT at 03:00", else empty
    // The moon's phase on its day ("full moon"), for the moon's column;
    // empty on days without one.  Filled by calendar_row from the Day.
    std::optional<std::string> moon_phase;
};

struct CalendarMonth {
    int year, month;
    std::vector<CalendarRow> rows;
};

// What every page says of the station, and its months.
struct Calendar {
    std::string title;    // the station's name and id
    std::string zone;     // "America/New_York (EST, EDT)"
    std::string heights;  // "heights in ft above MLLW"
    std::string source;   // "NOAA, licence public domain"; empty for a station file
    std::vector<CalendarMonth> months;
    // The words of a tide calendar; a current station's has its own.
    std::string what = "Tides";                          // the HTML and PDF titles' first word
    std::string events_heading = "High and low waters";  // the events' column
    std::string legend = "H high water, L low water";
    std::string constants = "Tide constants";
};

// Paper for the PDF (and, when asked for, the HTML's @page size).
enum class Paper { any, a4, letter };

CalendarRow calendar_row(const Station& station, const Day& day);
// The heading of a calendar at a station in a zone, without months.
Calendar calendar_of(const Station& station, const std::vector<Day>& some_days);

// The name of a month: "March 2025".
std::string month_name(int year, int month);

// The columns a month needs: tide cells in its busiest day, and whether
// any day has a moon's phase or a clock change.
struct CalendarColumns {
    std::size_t slots = 0;
    bool moon = false, notes = false;
};
CalendarColumns calendar_columns(const CalendarMonth& month);
// A sunrise or sunset cell: its times, else the note (or "-").
std::string calendar_sun_text(const std::vector<CalendarTime>& times, const std::string& note);

void write_calendar_text(Buffer& out, const Calendar& calendar);
std::string calendar_html(const Calendar& calendar, Paper paper);
// A page a month, A4 unless Letter is asked for.
std::string calendar_pdf(const Calendar& calendar, Paper paper);

}  // namespace ebbon_host
