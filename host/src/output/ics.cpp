/*
 * Turns a day's tide, sun and moon events into calendar entries and writes them as iCalendar text.
 * ics_day_events builds entries holding a UTC instant and plain wording; ics_text later wraps them
 * in the calendar's header and footer. Escaping is left to ics_text, so entries must hold
 * unescaped text. Properties go out through line, whose call to ics_folded supplies the CRLF, so
 * callers add no line ends of their own.
 */
#include "ebbon_host/ics.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ebbon_host/report.hpp"
#include "ebbon_host/table.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// An instant as an iCalendar UTC date-time to the minute: 20250307T041200Z.
std::string utc_stamp(std::int64_t seconds, bool whole_seconds) {
    // The day has to be rounded down, not towards zero, so that in_day stays within 0 to 86399
    // before 1970 too: -60 is day -1 with in_day 86340, which reads 23:59.
    const std::int64_t day = floor_div(seconds, 86400), in_day = seconds - day * 86400;
    const CivilDate d = civil_from_days(long(day));
    const int h = int(in_day / 3600), m = int(in_day / 60 % 60), s = whole_seconds ? int(in_day % 60) : 0;
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", d.year, d.month, d.day, h, m, s);
}

// The value is written as given: free text must go through ics_escaped first, while a structured
// value such as GEO must keep its bare semicolon.
void line(std::string& out, std::string_view name, std::string_view value) {
    std::string l(name);
    l += ':';
    l += value;
    out += ics_folded(l);
}

std::string capitalised(std::string word) {
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = char(word[0] - 'a' + 'A');
    return word;
}

}  // namespace

std::string ics_escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            // CR LF is one line break, so its LF is skipped here; a lone CR or a lone LF gives the
            // same escape.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            // Other control characters are not allowed in a TEXT value.
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits a property into physical lines of at most 75 octets, not counting the CRLF. 160 ASCII
// octets come out as 75, then a space and 74, then a space and the last 11. The loop runs only
// while the line is longer than room, so line[cut] is within the text.
std::string ics_folded(std::string_view line) {
    std::string out;
    std::size_t room = 75;  // octets on this physical line
    while (line.size() > room) {
        // Back up to the start of a UTF-8 character.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = 74;  // after the leading space
    }
    out.append(line);
    out += "\r\n";
    return out;
}

std::string ics_station_key(const Station& st) {
    // An offset record may share its id with a reference station.
    const std::string key = st.id.empty() ? st.name : st.is_offset() ? st.id + "/sub" : st.id;
    // Percent-encodes bytes outside letters, digits, '-' and '.', so a space becomes %20 and
    // "/sub" becomes %2Fsub. The percent sign is encoded as well, which keeps different keys
    // different.
    std::string out;
    for (const unsigned char c : key) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')
            out += char(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::vector<IcsEvent> ics_day_events(const Station& st, const Day& day, bool sun, bool moon,
                                     const std::vector<Event>& extra) {
    std::vector<IcsEvent> events;
    const std::string datum = st.datum.empty() ? "" : " above " + st.datum;
    // The summary to a tenth of a foot, a hundredth of a metre, a whole
    // centimetre: short enough for a phone's month view.
    const int summary_decimals = height_decimals(st.units) - 1;
    for (const Event& e : merge_events(day_events(day), extra)) {
        const bool tide = e.height.has_value();
        // An event with a height counts as a tide and is kept whatever the flags say; the sun and
        // moon flags filter only events without one.
        if (!tide && !(e.group == EventGroup::moon ? moon : sun)) continue;
        IcsEvent ev;
        // Seconds of the local day after its first instant, as UTC seconds.
        ev.at = day.span.start * 60 + e.seconds;
        ev.kind = e.name;
        // The abbreviation is looked up at the event's own minute, since a day on which the clocks
        // change has more than one.
        const std::string local = fmt::format("{} {}", e.time.substr(0, 5),
                                              day.span.span_at(int(e.seconds / 60)).abbreviation);
        // Tested before the general tide case, because a crossing has a height too but needs other
        // words. Its branch reads the height directly, so an event with one of these names must
        // carry it.
        const bool crossing = e.name == "rising" || e.name == "falling";
        if (crossing) {
            // A level's crossing: "Rising through 5.0 ft".
            ev.summary = fmt::format("{} through {:.{}f} {}", capitalised(e.name), *e.height, summary_decimals,
                                     st.units);
            ev.description = fmt::format("The tide {} through {} {}{} at {} local time ({}), {}",
                                         e.name == "rising" ? "rises" : "falls", table_height(*e.height, st.units),
                                         st.units, datum, local, day.zone, st.name);
        } else if (tide) {
            ev.summary = fmt::format("{} {:.{}f} {}", capitalised(e.name), *e.height, summary_decimals, st.units);
            ev.description = fmt::format("{} water {} {}{} at {} local time ({}), {}", capitalised(e.name),
                                         table_height(*e.height, st.units), st.units, datum, local, day.zone, st.name);
        } else if (e.group == EventGroup::moon) {
            // "Moonrise", "Full moon", "First quarter".
            std::string words = e.name == "new" || e.name == "full" ? e.name + " moon" : e.name;
            std::replace(words.begin(), words.end(), '_', ' ');
            ev.summary = capitalised(words);
            ev.category = "Moon";
            ev.description = fmt::format("{} at {} local time ({}), {}", capitalised(words), e.time, day.zone, st.name);
        } else {
            ev.summary = capitalised(e.name);
            ev.category = "Sun";
            ev.description = fmt::format("{} at {} local time ({}), {}", capitalised(e.name), e.time, day.zone,
                                         st.name);
        }
        events.push_back(std::move(ev));
    }
    return events;
}

std::string ics_text(const IcsCalendar& c, const std::vector<IcsEvent>& events) {
    std::string out;
    line(out, "BEGIN", "VCALENDAR");
    line(out, "VERSION", "2.0");
    line(out, "PRODID", "-//ebbon//tide predictions//EN");
    line(out, "CALSCALE", "GREGORIAN");
    line(out, "METHOD", "PUBLISH");
    if (!c.name.empty()) line(out, "X-WR-CALNAME", ics_escaped(c.name));
    const std::string stamp = utc_stamp(c.stamp, true);
    for (const IcsEvent& e : events) {
        line(out, "BEGIN", "VEVENT");
        const std::string start = utc_stamp(e.at, false);
        // The UID is made only of the station, the kind and the start minute, so exporting the
        // same prediction again gives the same UID and a calendar can match the entry. Seconds are
        // left out of start, so a shift within the minute does not change it.
        line(out, "UID", fmt::format("{}-{}-{}@ebbon", c.station_key, e.kind, start));
        line(out, "DTSTAMP", stamp);
        line(out, "DTSTART", start);
        line(out, "SUMMARY", ics_escaped(e.summary));
        if (!e.description.empty()) line(out, "DESCRIPTION", ics_escaped(e.description));
        if (!c.location.empty()) line(out, "LOCATION", ics_escaped(c.location));
        // GEO takes latitude, then longitude, so position must hold them in that order.
        if (c.position) line(out, "GEO", fmt::format("{:.6f};{:.6f}", c.position->first, c.position->second));
        // A tide does not make its hour busy.
        line(out, "TRANSP", "TRANSPARENT");
        line(out, "CATEGORIES", ics_escaped(e.category));
        line(out, "END", "VEVENT");
    }
    line(out, "END", "VCALENDAR");
    return out;
}

}  // namespace ebbon_host
