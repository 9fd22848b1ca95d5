/*
 * Answers what a zone's clock reads at an instant and how a local day is laid out in UTC minutes.
 * A Zone is either a fixed offset, UTC included, or a named zone backed by shared ZoneRules; an
 * empty tz_ marks the first kind. at() is the base of the rest: day() strings its answers into
 * spans, and date_of() shifts an instant by its offset. Offsets are whole minutes here, and at()
 * throws for any other.
 */
#include "ebbon_host/zone.hpp"

#include <chrono>
#include <cstdlib>

#include <fmt/format.h>

#include "ebbon_host/text.hpp"
#include "ebbon_host/tzif.hpp"

namespace ebbon_host {
namespace {

using std::chrono::seconds;

}  // namespace

// The sign is written apart because the hours alone can lose it: -30 / 60 is 0, yet the text must
// be -00:30.
std::string offset_text(int offset_minutes) {
    const int m = std::abs(offset_minutes);
    return fmt::format("{}{:02}:{:02}", offset_minutes < 0 ? '-' : '+', m / 60, m % 60);
}

std::string iso_local(std::int64_t utc_seconds, int offset_minutes) {
    const std::int64_t local = utc_seconds + std::int64_t(offset_minutes) * 60;
    // Rounding down keeps in_day from 0 to 86399 before 1970: second -1 at offset 0 is day -1,
    // 23:59:59.
    const std::int64_t day = floor_div(local, 86400), in_day = local - day * 86400;
    return fmt::format("{}T{:02}:{:02}:{:02}{}", format_date(civil_from_days(long(day))), in_day / 3600,
                       in_day / 60 % 60, in_day % 60, offset_text(offset_minutes));
}

// Needs at least one span, sorted by `from`; a minute before the second span's start gets the
// first.
const ZoneSpan& LocalDaySpan::span_at(int minute) const {
    std::size_t i = 0;
    while (i + 1 < spans.size() && spans[i + 1].from <= minute) ++i;
    return spans[i];
}

// When the offset falls from -240 to -300 at minute 120 of a day begun at 00:00, that minute reads
// 120 - 60 = 60, so 01:00 comes a second time.
int LocalDaySpan::clock(int minute) const {
    // The clock advances with the minutes and jumps by the change of offset.
    return first_clock + minute + span_at(minute).offset_minutes - spans.front().offset_minutes;
}

Zone Zone::parse(const std::string& text) {
    Zone z;
    z.name_ = text;
    if (text == "UTC") return z;
    int hours = 0, minutes = 0;
    // `rest` catches anything after the minutes, which makes sscanf return 5. The length test
    // demands two-digit hours, so +5:30 is not taken as an offset and fails as a name.
    char sign = 0, colon = 0, rest = 0;
    if ((text.starts_with('+') || text.starts_with('-')) &&
        std::sscanf(text.c_str(), "%c%2d%c%2d%c", &sign, &hours, &colon, &minutes, &rest) == 4 && colon == ':' &&
        text.size() == 6) {
        if (hours > 14 || minutes > 59 || (hours == 14 && minutes > 0))
            throw ZoneError(fmt::format("zone '{}': offsets run from -14:00 to +14:00", escaped_excerpt(text)));
        // The sign covers hours and minutes: -03:30 is -210.
        z.fixed_minutes_ = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
        return z;
    }
    try {
        z.tz_ = std::make_shared<const ZoneRules>(ZoneRules::load(text));
    } catch (const ZoneFileError& e) {
        if (!e.missing) throw ZoneError(fmt::format("zone '{}': {}", escaped_excerpt(text), e.what()));
        throw ZoneError(
            fmt::format("zone '{}' is not a time zone name (America/New_York), UTC or "
                        "an offset +HH:MM",
                        escaped_excerpt(text)));
    }
    return z;
}

ZoneSpan Zone::at(std::int64_t utc_seconds) const {
    if (!tz_) return {0, fixed_minutes_, name_ == "UTC" ? "UTC" : offset_text(fixed_minutes_)};
    const ZoneInterval info = tz_->at(utc_seconds);
    const auto offset = info.offset_seconds;
    // Old local mean times have odd seconds, as New York's -17762 (-04:56:02), which minutes
    // cannot hold.
    if (offset % 60 != 0) {
        const auto a = std::abs(offset);
        throw ZoneError(
            fmt::format("zone {} is {}{:02}:{:02}:{:02} from UTC at {}, not a whole number of "
                        "minutes (local mean time); give --zone",
                        name_, offset < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60, iso_local(utc_seconds, 0)));
    }
    return {0, int(offset / 60), info.abbreviation};
}

// A day runs from one local midnight to the next, so its length follows the clock changes: in New
// York 1380 minutes on 10 March 2024 and 1500 on 3 November. Where midnight is skipped, the day
// starts at the jump.
LocalDaySpan Zone::day(CivilDate date) const {
    auto midnight = [&](CivilDate d) -> std::int64_t {
        const std::int64_t local = std::int64_t(days_from_civil(d)) * 86400;
        if (!tz_) return local - std::int64_t(fixed_minutes_) * 60;
        return tz_->earliest_utc(local);
    };
    const std::int64_t from = midnight(date), to = midnight(add_days(date, 1));
    LocalDaySpan day;
    day.start = floor_div(from, 60);
    day.minutes = int((to - from) / 60);
    ZoneSpan first = at(from);
    day.spans.push_back(first);
    // Zero on ordinary days; 60 where the clock jumps from 00:00 to 01:00 as the day begins.
    day.first_clock = int(floor_div(from + std::int64_t(first.offset_minutes) * 60, 60) -
                          std::int64_t(days_from_civil(date)) * 1440);
    if (tz_) {
        // Each change of offset within the day starts a span.
        std::int64_t t = from;
        while (true) {
            const std::int64_t end = tz_->at(t).end;
            if (end >= to) break;
            ZoneSpan s = at(end);
            // at() leaves `from` at 0, so the minute within the day is filled in here.
            s.from = int((end - from) / 60);
            if (s.offset_minutes != day.spans.back().offset_minutes || s.abbreviation != day.spans.back().abbreviation)
                day.spans.push_back(s);
            // Each interval ends after the instant asked for, so t moves forward until the day's
            // end is reached.
            t = end;
        }
        at(to - 1);  // a non-whole offset anywhere in the day is an error
    }
    return day;
}

CivilDate Zone::date_of(std::int64_t utc_seconds) const {
    const std::int64_t local = utc_seconds + std::int64_t(at(utc_seconds).offset_minutes) * 60;
    return civil_from_days(long(floor_div(local, 86400)));
}

CivilDate Zone::today() const {
    const auto now = std::chrono::floor<seconds>(std::chrono::system_clock::now());
    return date_of(now.time_since_epoch().count());
}

}  // namespace ebbon_host
