// The rules of one IANA time zone, read from its TZif file in Debian's
// tzdata (/usr/share/zoneinfo/NAME): the file's transitions, and past the
// last of them the POSIX TZ rule of its footer.  Only the one named file
// is read.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ebbon_host {

// A zone file that cannot be found or read, or whose bytes or TZ rule are
// not sound.
struct ZoneFileError : std::runtime_error {
    ZoneFileError(const std::string& what, bool missing = false) : std::runtime_error(what), missing(missing) {}
    bool missing;  // no such zone file (or the name cannot be one)
};

// Where Debian's tzdata puts its zone files.
inline constexpr const char* default_zoneinfo_dir = "/usr/share/zoneinfo";

// The instants of one offset from UTC: [begin, end) in UTC seconds since
// 1970-01-01 00:00.  The first interval begins at zone_time_min and the
// last ends at zone_time_max.
struct ZoneInterval {
    std::int64_t begin, end;
    int offset_seconds;        // local clock minus UTC
    bool dst;                  // daylight-saving (summer) time
    std::string abbreviation;  // EST, EDT, +0545, ...
};

inline constexpr std::int64_t zone_time_min = INT64_MIN / 4, zone_time_max = INT64_MAX / 4;

class ZoneRules {
public:
    // Whether `name` can name a zone file: components of letters, digits
    // and - _ + . joined by /, none of them . or .., at most 255
    // characters.  Keeps a name from reaching outside the zone directory.
    static bool valid_name(std::string_view name);

    // Reads dir/NAME.  Throws ZoneFileError for a name that valid_name
    // refuses, a file that cannot be read, or one that parse refuses.
    static ZoneRules load(std::string_view name, const std::string& dir = default_zoneinfo_dir);

    // The rules in the bytes of a TZif file (versions 1 to 4).  Throws
    // ZoneFileError naming `what` for a file that is cut short, holds
    // counts, types or abbreviations out of range, transitions out of
    // order, leap seconds, or a footer that is not a TZ rule.
    static ZoneRules parse(std::string_view bytes, const std::string& what);

    // The rules of a POSIX TZ string alone ("EST5EDT,M3.2.0,M11.1.0").
    // Throws ZoneFileError.
    static ZoneRules from_tz_string(std::string_view tz);

    // The interval that holds an instant (UTC seconds since 1970).
    ZoneInterval at(std::int64_t utc_seconds) const;

    // The instant of a local clock time (seconds since 1970-01-01 00:00 on
    // the local clock): the earliest where the clock reads it twice, and
    // the instant the clock jumped where it skipped it.
    std::int64_t earliest_utc(std::int64_t local_seconds) const;

    struct Type {
        int offset_seconds;
        bool dst;
        std::string abbreviation;
        friend bool operator==(const Type&, const Type&) = default;
    };
    // A POSIX TZ rule: standard time, and summer time from `start` to `end`
    // of each year where has_dst.
    struct Rule {
        enum Kind { julian_no_leap, zero_based, month_week_day };
        Kind kind = month_week_day;
        int day = 0, week = 0, month = 0;  // Jn / n: day; Mm.w.d: month, week, day of week
        int seconds = 7200;                // local time of day of the change (may be < 0 or > 24 h)
    };
    struct TzRule {
        Type standard, summer;
        bool has_dst = false;
        Rule start, end;
    };

private:
    // The changes of the rule in one year, in UTC seconds, in order, each
    // with the type it begins.
    void rule_changes(int year, std::vector<std::pair<std::int64_t, const Type*>>& out) const;
    std::vector<std::int64_t> times_;     // transitions, ascending, each a change of type
    std::vector<std::uint8_t> types_at_;  // the type each begins
    std::vector<Type> types_;
    Type before_;  // before the first transition
    bool has_rule_ = false;
    TzRule rule_;
};

}  // namespace ebbon_host
