// Display zones: an IANA time zone (its file in Debian's tzdata, read by
// tzif.hpp), UTC, or a fixed offset; and the local days they cut.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ebbon_host/civil_date.hpp"

namespace ebbon_host {

class ZoneRules;

// A zone name or offset that cannot be used, or a day it cannot cut into
// whole minutes.
struct ZoneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One stretch of a local day with a single UTC offset.
struct ZoneSpan {
    int from;                  // first minute of the local day it covers
    int offset_minutes;        // local clock minus UTC
    std::string abbreviation;  // EST, EDT, +0545, UTC, ...
};

// A local day: from local midnight to the next local midnight.
struct LocalDaySpan {
    std::int64_t start;           // UTC minutes since 1970-01-01 00:00 of its first minute
    int minutes;                  // 1440, or 1380 / 1500 (or other lengths) on a clock change
    std::vector<ZoneSpan> spans;  // in order; the first has from = 0
    int first_clock = 0;          // clock minute of the first minute (0 unless midnight did not happen)

    const ZoneSpan& span_at(int minute) const;
    // Minutes after the date's midnight on the local clock (0 .. 1439).
    int clock(int minute) const;
};

class Zone {
public:
    // "UTC", "+HH:MM" / "-HH:MM", or an IANA name.  Throws ZoneError.
    static Zone parse(const std::string& text);

    const std::string& name() const { return name_; }
    bool fixed() const { return tz_ == nullptr; }

    // The offset (minutes, local minus UTC) and its abbreviation at an
    // instant, in UTC seconds since 1970.  Throws ZoneError where the
    // offset is not a whole number of minutes (local mean time).
    ZoneSpan at(std::int64_t utc_seconds) const;

    // The local day of `date`: its first instant is local midnight (or the
    // first instant after it, where the clock skipped midnight).
    LocalDaySpan day(CivilDate date) const;

    // The local date that holds an instant, and today's.
    CivilDate date_of(std::int64_t utc_seconds) const;
    CivilDate today() const;

private:
    std::string name_;
    std::shared_ptr<const ZoneRules> tz_;
    int fixed_minutes_ = 0;
};

// An instant as local ISO 8601 with its offset: 2024-03-10T06:31:10-05:00.
std::string iso_local(std::int64_t utc_seconds, int offset_minutes);
// An offset as +HH:MM.
std::string offset_text(int offset_minutes);

}  // namespace ebbon_host
