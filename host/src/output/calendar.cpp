/*
 * Turns forecast days into a monthly calendar and writes it as aligned plain text or as a
 * printable HTML page. Each day becomes a row of finished strings, so clocks, heights and notes
 * are worded once and both writers show the same. The titles and source line are made separately
 * from the station and the days, and the months have to be filled in before writing. Both writers
 * first ask which columns a month needs, then give every row of that month the same number of
 * cells. Outside text is made printable or escaped at the point of writing, so rows hold it raw.
 */
#include "ebbon_host/calendar.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "ebbon_host/table.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// Sunday comes first, to match the index reckoned in calendar_row().
const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};

// The local clock of a minute of the day, with its abbreviation on a day
// the clock changes.
std::string row_clock(const Day& day, int minute) {
    std::string s = day_clock_hm(day, minute);
    if (day.clock_changes()) s += " " + day.span.span_at(minute).abbreviation;
    return s;
}

// The moon's phase of a day, for its column: a principal phase that falls
// in the day with its local time ("full moon 14:27"), else the stretch and
// the lit fraction at 12:00 ("waxing gibbous 74%").  A day whose moon was
// not reckoned (no events, nothing lit) has none.
std::optional<std::string> moon_phase_of(const Day& day) {
    // The first principal phase in the day decides the text. Its time is in seconds, so it is cut
    // to the minute and counted from the start of the local day, as row_clock() expects.
    for (const MoonEvent& e : day.moon.events)
        if (e.kind != MoonKind::moonrise && e.kind != MoonKind::moonset)
            return fmt::format("{} {}", moon_phase_words(day.moon.phase),
                               row_clock(day, int((e.at / 60) - day.span.start)));
    if (day.moon.events.empty() && day.moon.illuminated == 0) return std::nullopt;
    return fmt::format("{} {:.0f}%", moon_phase_words(day.moon.phase), day.moon.illuminated * 100);
}

// Text for HTML: control characters and bytes that are not UTF-8 made
// printable, markup characters as entities.
std::string html_escaped(std::string_view raw) {
    // Entities are made after printable(), in one pass over its result, so the ampersand of a new
    // entity is not escaped again.
    const std::string text = printable(raw);
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Characters of UTF-8 text, for aligning columns.
std::size_t width_of(std::string_view s) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: a two-byte letter such
    // as é has width 1.
    return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Lowers the first letter alone, and that only if it is ASCII, so the rest of a heading keeps its
// capitals.
std::string lowercase(std::string s) {
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = char(s[0] - 'A' + 'a');
    return s;
}

// Pads on the right by characters, not bytes. Text already as wide as the column is returned
// whole, not cut.
std::string padded(const std::string& s, std::size_t width) {
    const std::size_t w = width_of(s);
    return w >= width ? s : s + std::string(width - w, ' ');
}

}  // namespace

// The columns one month needs: as many event slots as its fullest day has, and a moon or clock
// column if at least one row has something for it. A month without rows starts from the defaults.
CalendarColumns calendar_columns(const CalendarMonth& m) {
    CalendarColumns c;
    for (const CalendarRow& r : m.rows) {
        c.slots = std::max(c.slots, r.tides.size());
        c.moon = c.moon || r.moon_phase.has_value();
        c.notes = c.notes || !r.clock_change.empty();
    }
    return c;
}

// With no times the note stands in for them, or a dash if there is no note. Several times in a day
// are joined with commas; a note is then ignored.
std::string calendar_sun_text(const std::vector<CalendarTime>& times, const std::string& note) {
    if (times.empty()) return note.empty() ? "-" : note;
    std::string s;
    for (const CalendarTime& t : times) s += (s.empty() ? "" : ", ") + t.clock;
    return s;
}

// The month counts from 1 and is not checked, so it must lie in 1 to 12.
std::string month_name(int year, int month) { return fmt::format("{} {}", months[month - 1], year); }

// Makes one day's row. Events keep the order they have in the day, which is also the order of
// their cells.
CalendarRow calendar_row(const Station& st, const Day& day) {
    CalendarRow row;
    row.date = day.date;
    // Day 0 gives index 4, Thursday. The second step keeps days before it in range: day -5 gives
    // -1 % 7 = -1, then 6, Saturday.
    row.weekday = weekdays[((days_from_civil(day.date) + 4) % 7 + 7) % 7];
    for (const TideEvent& e : day.extremes)
        row.tides.push_back({row_clock(day, e.minute), table_height(e.height, st.units), e.kind});
    for (const SunEvent& e : day.sun) {
        // The minute that holds it, as the plot labels it.
        CalendarTime t{row_clock(day, int(day.seconds_into(e) / 60)), "", TideKind::high};
        (e.kind == SunKind::sunrise ? row.sunrise : row.sunset).push_back(t);
    }
    if (day.sun.empty())
        row.sun_note = day.sun_all_day == SunAllDay::up     ? "sun up all day"
                       : day.sun_all_day == SunAllDay::down ? "sun down all day"
                                                            : "";
    // Each span after the first begins with a change of the clock, so an ordinary day of one span
    // leaves the text empty. Two changes in a day are joined with a semicolon.
    for (std::size_t i = 1; i < day.span.spans.size(); ++i) {
        const ZoneSpan &was = day.span.spans[i - 1], &now = day.span.spans[i];
        row.clock_change += fmt::format("{}{} to {} at {}", row.clock_change.empty() ? "" : "; ", was.abbreviation,
                                        now.abbreviation, day_clock_hm(day, now.from));
    }
    row.moon_phase = moon_phase_of(day);
    return row;
}

// Fills the texts shared by all months: title, zone, heights and source. It leaves the months to
// the caller.
Calendar calendar_of(const Station& st, const std::vector<Day>& days) {
    Calendar c;
    c.title = st.id.empty() ? st.name : fmt::format("{} ({}{})", st.name, st.id, st.is_offset() ? "/sub" : "");
    std::string abbreviations;
    // Collects the abbreviations in use in order of appearance, without repeats. One equal to the
    // zone's name is left out, so a zone called UTC is not printed as "UTC (UTC)".
    for (const Day& d : days)
        for (const ZoneSpan& z : d.span.spans)
            if (z.abbreviation != d.zone && abbreviations.find(z.abbreviation) == std::string::npos)
                abbreviations += (abbreviations.empty() ? "" : ", ") + z.abbreviation;
    // The zone's name is taken from the first day, so all days are expected to share one zone.
    c.zone = days.empty() ? "" : days.front().zone;
    if (!abbreviations.empty()) c.zone += " (" + abbreviations + ")";
    // For units "m" and datum "MLLW" this reads "heights in m above MLLW"; without a datum it ends
    // after the units.
    c.heights = "heights in " + st.units + (st.datum.empty() ? "" : " above " + st.datum);
    if (!st.source.empty())
        c.source = fmt::format("{}, licence {}{}", st.source, st.license,
                               st.non_commercial ? " (not for commercial use)" : "");
    return c;
}

namespace {

// A cell's letter and HTML class by its mark (a tide's by its kind).
struct CellWords {
    char mark;
    const char *letter, *css;
};
constexpr CellWords cell_words[] = {{'F', "F", "flood"}, {'E', "E", "ebb"}, {'S', "S", "slack"}};

// A mark found in the table wins over the kind. Any other mark, such as 0, falls back to high or
// low water.
CellWords words_of(const CalendarTime& t) {
    for (const CellWords& w : cell_words)
        if (w.mark == t.mark) return w;
    return t.kind == TideKind::high ? CellWords{0, "H", "high"} : CellWords{0, "L", "low"};
}

}  // namespace

const char* calendar_letter(const CalendarTime& t) { return words_of(t).letter; }
const char* calendar_class(const CalendarTime& t) { return words_of(t).css; }

// A cell reads "03:12 H 4.5", or "03:12 S" when there is no height, so that no stray space is left
// at its end.
std::string calendar_cell(const CalendarTime& t) {
    return t.height.empty() ? fmt::format("{} {}", t.clock, calendar_letter(t))
                            : fmt::format("{} {} {}", t.clock, calendar_letter(t), t.height);
}

void write_calendar_text(Buffer& out, const Calendar& cal) {
    // The iterator appends to the buffer itself, so it can be mixed with direct push_back calls
    // and the output stays in order.
    auto to = std::back_inserter(out);
    for (std::size_t n = 0; n < cal.months.size(); ++n) {
        const CalendarMonth& m = cal.months[n];
        const CalendarColumns cells = calendar_columns(m);
        if (n > 0) out.push_back('\n');
        fmt::format_to(to, "{}\n{}  times {}  {}\n", printable(cal.title), month_name(m.year, m.month),
                       printable(cal.zone), printable(cal.heights));
        // Widths of the clocks and heights, so that the cells line up.
        std::size_t clock_w = 5, height_w = 1, rise_w = 7, set_w = 6, moon_w = 4;
        for (const CalendarRow& r : m.rows) {
            for (const CalendarTime& t : r.tides) {
                clock_w = std::max(clock_w, t.clock.size());
                height_w = std::max(height_w, t.height.size());
            }
            rise_w = std::max(rise_w, width_of(calendar_sun_text(r.sunrise, r.sun_note)));
            set_w = std::max(set_w, width_of(calendar_sun_text(r.sunset, "")));
            if (r.moon_phase) moon_w = std::max(moon_w, width_of(*r.moon_phase));
        }
        // The 3 is the letter with a space on each side. With clocks of 5 and heights of 3 a cell
        // takes 11 columns, and 13 with the gap that follows.
        const std::size_t cell_w = clock_w + 3 + height_w;
        // The date heading takes 6 + 2 columns, the same as weekday, space, two-digit day and gap
        // in the rows below. Change both together.
        std::string head = fmt::format("{:<6}  {}", "date",
                                       padded(lowercase(cal.events_heading), cells.slots * (cell_w + 2)));
        head += padded("sunrise", rise_w + 2) + padded("sunset", set_w + 2);
        if (cells.moon) head += padded("moon", moon_w + 2);
        if (cells.notes) head += "clock";
        while (!head.empty() && head.back() == ' ') head.pop_back();
        fmt::format_to(to, "\n{}\n", head);
        for (const CalendarRow& r : m.rows) {
            std::string line = fmt::format("{} {:>2}  ", r.weekday, r.date.day);
            for (std::size_t i = 0; i < cells.slots; ++i) {
                if (i < r.tides.size()) {
                    const CalendarTime& t = r.tides[i];
                    line += fmt::format("{:<{}} {} {:>{}}  ", t.clock, clock_w, calendar_letter(t), t.height, height_w);
                } else {
                    // A day with fewer events is filled with blanks as wide as a cell and its gap,
                    // so its sunrise stays under the heading.
                    line += std::string(cell_w + 2, ' ');
                }
            }
            line += padded(calendar_sun_text(r.sunrise, r.sun_note), rise_w + 2);
            // The note about a sun up or down all day stands in the sunrise column alone; the
            // sunset column then shows a dash.
            line += padded(calendar_sun_text(r.sunset, r.sun_note.empty() ? "" : "-"), set_w + 2);
            if (cells.moon) line += padded(r.moon_phase.value_or(""), moon_w + 2);
            if (cells.notes) line += r.clock_change;
            while (!line.empty() && line.back() == ' ') line.pop_back();
            fmt::format_to(to, "{}\n", printable(line));
        }
        fmt::format_to(to, "\n{}\n", cal.legend);
        if (!cal.source.empty()) fmt::format_to(to, "source {}\n", printable(cal.source));
    }
}

// Builds the whole page as one string, with a section for each month. The station's and rows'
// texts are escaped; `what`, the events heading, the legend and the word before the source are
// written as they are, so they must be free of markup characters.
std::string calendar_html(const Calendar& cal, Paper paper) {
    std::string s;
    // Appends text without formatting it, so the braces of the style sheet need not be doubled as
    // they are in the fmt strings.
    auto add = [&s](std::string_view t) { s += t; };
    add("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    add("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    s += fmt::format("<title>{}: {}</title>\n", cal.what, html_escaped(cal.title));
    add("<style>\n");
    // The margins and type fit a month on one page of A4 (210 x 297 mm)
    // and of US Letter (8.5 x 11 in); the paper is the printer's unless
    // one was asked for.
    // Days of more than five events (a current's) are printed sideways.
    const bool wide = std::any_of(cal.months.begin(), cal.months.end(),
                                  [](const CalendarMonth& m) { return calendar_columns(m).slots > 5; });
    // The leading space lets the name follow "size:" directly. A4 sideways gives "size: A4
    // landscape;", sideways with no paper asked for gives "size: landscape;", and upright with
    // none leaves the size out.
    const std::string size = paper == Paper::a4 ? " A4" : paper == Paper::letter ? " letter" : "";
    s += fmt::format("@page {{ margin: 12mm;{} }}\n", wide           ? " size:" + size + " landscape;"
                                                      : size.empty() ? ""
                                                                     : " size:" + size + ";");
    add("body { font-family: \"DejaVu Sans\", Verdana, Arial, sans-serif; font-size: 9pt; color: #222; }\n"
        "@media screen { body { margin: 2em auto; max-width: 62em; padding: 0 1em; } }\n"
        "@media print { body { margin: 0; } }\n"
        "section { break-after: page; page-break-after: always; }\n"
        "section:last-of-type { break-after: auto; page-break-after: auto; }\n"
        "h1 { font-size: 15pt; margin: 0 0 2pt; }\n"
        "h2 { font-size: 12pt; margin: 0 0 4pt; font-weight: normal; }\n"
        "p { margin: 0 0 6pt; color: #555; }\n"
        "table { border-collapse: collapse; width: 100%; }\n"
        "th { text-align: left; font-weight: bold; border-bottom: 1pt solid #555; padding: 2pt 4pt; }\n"
        "td { border-bottom: 0.5pt solid #ccc; padding: 2.2pt 4pt; white-space: nowrap; }\n"
        "td.high { font-weight: bold; }\n"
        "td.low { color: #1e6b3a; }\n"
        "td.flood { font-weight: bold; color: #a93226; }\n"
        "td.ebb { color: #1e6b3a; }\n"
        "td.slack { color: #6c3483; }\n"
        "td.date { font-weight: bold; }\n"
        "tr.sunday td { background: #eef1f7; }\n"
        "td.sun { color: #4a5a80; }\n"
        "td.note { color: #8a4b00; font-size: 8pt; }\n"
        "@media print { tr, td { break-inside: avoid; } tr.sunday td { -webkit-print-color-adjust: exact; "
        "print-color-adjust: exact; } }\n"
        "footer { margin-top: 6pt; color: #555; font-size: 8pt; }\n");
    // These rules must come after the general ones: they have the same selectors, so the later
    // rule wins and print type drops from 9pt to 7.5pt.
    if (wide) add("@media screen { body { max-width: none; } }\n@media print { body { font-size: 7.5pt; } }\n");
    add("</style>\n</head>\n<body>\n");
    for (const CalendarMonth& m : cal.months) {
        const CalendarColumns cells = calendar_columns(m);
        add("<section>\n");
        s += fmt::format("<h1>{}</h1>\n<h2>{}</h2>\n<p>Times {}; {}.</p>\n", html_escaped(cal.title),
                         month_name(m.year, m.month), html_escaped(cal.zone), html_escaped(cal.heights));
        add("<table>\n<thead><tr><th>Date</th>");
        // The heading spans all event slots, so the header is as wide as the rows. With no slots
        // the rows have no event cells, and the heading is left out too.
        if (cells.slots > 0) s += fmt::format("<th colspan=\"{}\">{}</th>", cells.slots, cal.events_heading);
        add("<th>Sunrise</th><th>Sunset</th>");
        if (cells.moon) add("<th>Moon</th>");
        if (cells.notes) add("<th>Clock</th>");
        add("</tr></thead>\n<tbody>\n");
        for (const CalendarRow& r : m.rows) {
            // Sunday is recognised by its text, so this must agree with the entry in `weekdays`.
            s += fmt::format("<tr{}><td class=\"date\">{} {}</td>", r.weekday == "Sun" ? " class=\"sunday\"" : "",
                             r.weekday, r.date.day);
            for (std::size_t i = 0; i < cells.slots; ++i) {
                if (i < r.tides.size()) {
                    const CalendarTime& t = r.tides[i];
                    s += fmt::format("<td class=\"{}\">{}</td>", calendar_class(t), html_escaped(calendar_cell(t)));
                } else {
                    // Empty cells keep the sun, moon and clock columns in place on days with fewer
                    // events.
                    add("<td></td>");
                }
            }
            s += fmt::format("<td class=\"sun\">{}</td><td class=\"sun\">{}</td>",
                             html_escaped(calendar_sun_text(r.sunrise, r.sun_note)),
                             html_escaped(calendar_sun_text(r.sunset, r.sun_note.empty() ? "" : "-")));
            // The moon and clock cells follow the same two flags as their headings, so a day
            // without an entry still gets its cell.
            if (cells.moon) s += fmt::format("<td>{}</td>", html_escaped(r.moon_phase.value_or("")));
            if (cells.notes) s += fmt::format("<td class=\"note\">{}</td>", html_escaped(r.clock_change));
            add("</tr>\n");
        }
        s += fmt::format("</tbody>\n</table>\n<footer>{}.", cal.legend);
        if (!cal.source.empty()) s += fmt::format(" {}: {}.", cal.constants, html_escaped(cal.source));
        add("</footer>\n</section>\n");
    }
    add("</body>\n</html>\n");
    return s;
}

}  // namespace ebbon_host
