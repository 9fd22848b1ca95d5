// ebbon calendar: a month (or a year of months) of high and low waters,
// sunrises and sunsets, one row a day, as text, HTML or PDF.
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/calendar.hpp"
#include "ebbon_host/current_table.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/write_file.hpp"

namespace ebbon_cli {
namespace {

// A month that is not empty decides the dates and leaves year unread; year 0 stands for not given.
// The record must outlive parsing, because the options write into its fields.
struct CalendarOptions {
    StationOptions station;
    std::string month;  // YYYY-MM
    int year = 0;
    Format format = Format::text;
    std::string output = "-";
    std::string paper;  // a4 or letter; empty: the printer's (HTML), A4 (PDF)
};

// Builds the whole calendar in memory, day by day, then writes it once. An exception on the last
// day of a year therefore leaves the output as it was, unlike write_range, whose earlier days
// stand.
void run_calendar(const CalendarOptions& o) {
    int year = o.year, first_month = 1, last_month = 12;
    if (!o.month.empty()) {
        const auto date = parse_date(o.month + "-01");
        // The added day lets parse_date check a month: 2024-03 becomes 2024-03-01. The length test
        // holds the text to seven characters, whatever else parse_date would take.
        if (o.month.size() != 7 || !date)
            throw UsageError(fmt::format("--month: '{}' is not a month of the form YYYY-MM", o.month));
        year = date->year;
        first_month = last_month = date->month;
    }
    // Covers the year from either option, and comes before the station is loaded, so a bad year
    // costs no lookup.
    if (year < first_year || year > last_year)
        throw UsageError(fmt::format("the year {} lies outside the years {} to {}", year, first_year, last_year));
    const Station st = load_station(o.station, o.format);
    const Zone zone = display_zone(o.station, st);
    // A tide station's days, or a current station's.
    std::optional<Forecast> forecast;
    // Exactly one of the two forecasts is set, and the tests below on currents or forecast rest on
    // that.
    std::optional<CurrentForecast> currents;
    if (st.current)
        currents.emplace(st, zone, current_unit(o.station));
    else
        forecast.emplace(st, zone);
    std::vector<Day> days;
    std::vector<CalendarMonth> months;
    for (int month = first_month; month <= last_month; ++month) {
        CalendarMonth m{year, month, {}};
        for (int d = 1; d <= days_in_month(year, month); ++d) {
            const CivilDate date{year, month, d};
            try {
                if (currents) {
                    const CurrentDay cd = currents->day(date, true);
                    m.rows.push_back(current_calendar_row(st, cd));
                    days.push_back(cd.day);
                } else {
                    // The day is stored first and its row made from the stored copy. The row has
                    // to exist before the heights are emptied below.
                    days.push_back(forecast->day(date));
                    m.rows.push_back(calendar_row(st, days.back()));
                }
            } catch (const std::exception& e) {
                // Puts the date in front of the message, since the error itself may not tell which
                // of up to 366 days failed. As a plain runtime_error it counts as a data problem,
                // not a usage error.
                throw std::runtime_error(fmt::format("{}: {}", format_date(date), e.what()));
            }
            // Only the zone's abbreviations are needed of the days kept.
            days.back().heights = {};
        }
        months.push_back(std::move(m));
    }
    // The calendar is made from the days of all months together, so a year's calendar sees every
    // day; the rows gathered by month are moved in afterwards.
    Calendar cal = currents ? current_calendar_of(st, currents->unit(), days) : calendar_of(st, days);
    cal.months = std::move(months);
    const Paper paper = o.paper == "a4" ? Paper::a4 : o.paper == "letter" ? Paper::letter : Paper::any;
    std::string content;
    if (o.format == Format::text) {
        Buffer out;
        write_calendar_text(out, cal);
        content.assign(out.data(), out.size());
    } else if (o.format == Format::html) {
        content = calendar_html(cal, paper);
    } else {
        content = calendar_pdf(cal, paper);
    }
    write_file_replacing(o.output, content);
    // Asked only after the loop, when the forecast has met every day. Currents have no such note.
    if (forecast) note_file_years(*forecast, st);
}

}  // namespace

void setup_calendar(CLI::App& app) {
    // The callback holds a copy of this pointer, which keeps the record alive after setup returns;
    // the parser writes into it later.
    auto o = std::make_shared<CalendarOptions>();
    CLI::App* calendar = app.add_subcommand("calendar",
                                            "A month (or a year) of high and low waters and sun times, a row a day.");
    add_station_option(*calendar, o->station);
    CLI::Option* month = calendar->add_option("--month", o->month, "the month YYYY-MM");
    CLI::Option* year = calendar->add_option("--year", o->year, "every month of the year YYYY");
    // Giving both options is a parse error, so the callback only has to catch neither being given.
    month->excludes(year);
    add_format_option(*calendar, o->format, {Format::text, Format::html, Format::pdf});
    calendar->add_option("--output", o->output, "the file to write; default: - (standard output)");
    calendar
        ->add_option("--paper", o->paper,
                     "a4 or letter: the PDF's page size (default a4), the HTML's @page size "
                     "(default: the printer's)")
        ->check(CLI::IsMember({"a4", "letter"}));
    add_source_options(*calendar, o->station);
    add_method_option(*calendar, o->station);
    add_zone_option(*calendar, o->station);
    calendar->callback([o] {
        if (o->month.empty() && o->year == 0) throw UsageError("give --month YYYY-MM or --year YYYY");
        run_calendar(*o);
    });
}

}  // namespace ebbon_cli
