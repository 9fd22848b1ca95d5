// TZif files (RFC 8536) and POSIX TZ rules: see tzif.hpp.
#include "ebbon_host/tzif.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// These bound the memory a file can make the loader use: 4 MiB of bytes and about a million
// transitions.
constexpr std::size_t zone_file_limit = std::size_t(1) << 22;
constexpr std::uint32_t transition_limit = 1u << 20;
constexpr int offset_limit = 26 * 3600;  // local clocks stay within a day and two hours of UTC

// Rounds towards minus infinity, where / rounds towards zero, so that second -1 falls in day -1
// and not in day 0.
std::int64_t floor_div64(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The bytes of a TZif file, read from the front.
struct Bytes {
    // Both the view and the reference belong to the caller and must outlive this reader.
    std::string_view in;
    const std::string& what;
    std::size_t at = 0;

    [[noreturn]] void fail(const std::string& why) const {
        throw ZoneFileError(fmt::format("zone file {}: {}", what, why));
    }
    std::string_view take(std::size_t n, const char* field) {
        // Compares with what is left instead of adding n to at, which could overflow; at never
        // passes the end, so the subtraction cannot wrap.
        if (n > in.size() - at) fail(fmt::format("cut short in its {}", field));
        const std::string_view v = in.substr(at, n);
        at += n;
        return v;
    }
    // Takes at most eight bytes. The result is unsigned, and callers cast it to the signed width
    // of the field to get negative values back.
    static std::uint64_t big_endian(std::string_view b) {
        std::uint64_t v = 0;
        for (const char c : b) v = v << 8 | static_cast<unsigned char>(c);
        return v;
    }
    std::uint32_t u32(const char* field) { return std::uint32_t(big_endian(take(4, field))); }
};

// The counts stand in the order of the file's header, which is the order header() reads them in.
struct Counts {
    char version;
    std::uint32_t isut, isstd, leap, time, type, chars;
};

// Reads the 44 bytes of a header and leaves b.at on the data that follows. Every later size is
// computed from these counts, so they are checked before any is used.
Counts header(Bytes& b, bool first) {
    // A file that does not begin as one is no zone's; a second header that
    // does not is a fault of a zone file.
    if (b.in.substr(b.at, 4) != "TZif")
        throw ZoneFileError(fmt::format("zone file {}: not a TZif file", b.what), first);
    b.take(4, "header");
    Counts c{};
    c.version = b.take(1, "header")[0];
    // The version is a zero byte for version 1 and an ASCII digit from '2' on for the later ones.
    if (c.version != 0 && (c.version < '2' || c.version > '9')) b.fail("unknown version");
    b.take(15, "header");
    c.isut = b.u32("header");
    c.isstd = b.u32("header");
    c.leap = b.u32("header");
    c.time = b.u32("header");
    c.type = b.u32("header");
    c.chars = b.u32("header");
    // A transition names its type in one byte, hence at most 256 types. The two indicator arrays
    // are either absent or hold one entry per type.
    if (c.type == 0 || c.type > 256 || c.chars == 0 || c.time > transition_limit || c.leap > transition_limit ||
        (c.isut != 0 && c.isut != c.type) || (c.isstd != 0 && c.isstd != c.type))
        b.fail("counts out of range");
    return c;
}

// A POSIX TZ string, read from the front.
struct TzText {
    std::string_view s;
    std::size_t at = 0;

    [[noreturn]] void fail() const {
        throw ZoneFileError(fmt::format("'{}' is not a TZ rule", escaped_excerpt(std::string(s))));
    }
    bool end() const { return at == s.size(); }
    // Gives '\0' at the end, which is no letter, digit or sign looked for here, so the scanning
    // loops stop without a bounds check of their own.
    char peek() const { return end() ? '\0' : s[at]; }
    bool eat(char c) {
        if (peek() != c) return false;
        ++at;
        return true;
    }
    static bool alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    // A name is at least three letters, or three or more letters, digits and signs in angle
    // brackets. The brackets are left off: <-03> gives -03.
    std::string name() {
        const std::size_t from = at;
        if (eat('<')) {
            while (!end() && (alpha(peek()) || digit(peek()) || peek() == '+' || peek() == '-')) ++at;
            const std::size_t n = at - from - 1;
            if (!eat('>') || n < 3) fail();
            return std::string(s.substr(from + 1, n));
        }
        while (alpha(peek())) ++at;
        if (at - from < 3) fail();
        return std::string(s.substr(from, at - from));
    }
    int number(int max) {
        if (!digit(peek())) fail();
        int v = 0;
        while (digit(peek())) {
            v = v * 10 + (s[at++] - '0');
            // Checked after each digit, so a long run of digits fails before v can overflow.
            if (v > max) fail();
        }
        return v;
    }
    // [+-]hh[:mm[:ss]], in seconds.
    int clock(int max_hours) {
        // The sign covers minutes and seconds too: -3:30 is -(10800 + 1800) = -12600.
        const int sign = eat('-') ? -1 : (eat('+'), 1);
        int v = number(max_hours) * 3600;
        if (eat(':')) {
            v += number(59) * 60;
            if (eat(':')) v += number(59);
        }
        return sign * v;
    }
    // Reads Jn, n or Mm.w.d, each with an optional /time. M10.1.0/3 is month 10, week 1, day 0
    // (Sunday), 10800 seconds. The M form sets no kind, so it relies on a new Rule being
    // month_week_day.
    ZoneRules::Rule date() {
        ZoneRules::Rule r;
        if (eat('J')) {
            r.kind = ZoneRules::Rule::julian_no_leap;
            r.day = number(365);
            if (r.day < 1) fail();
        } else if (eat('M')) {
            r.month = number(12);
            if (r.month < 1 || !eat('.')) fail();
            r.week = number(5);
            if (r.week < 1 || !eat('.')) fail();
            r.day = number(6);
        } else {
            r.kind = ZoneRules::Rule::zero_based;
            r.day = number(365);
        }
        // The time may be negative or run to several days, so a change can fall on another day
        // than its date, even in a neighbouring year.
        if (eat('/')) r.seconds = clock(167);
        return r;
    }
};

// Day of the year (0 = 1 January) of a rule's date.
int rule_day(const ZoneRules::Rule& r, int year) {
    switch (r.kind) {
        // This form never counts 29 February: day 60 is 1 March in every year, so from there on a
        // leap year adds one.
        case ZoneRules::Rule::julian_no_leap: return r.day - 1 + (is_leap_year(year) && r.day >= 60 ? 1 : 0);
        case ZoneRules::Rule::zero_based: return r.day;
        case ZoneRules::Rule::month_week_day: break;
    }
    const long first = days_from_civil({year, r.month, 1});
    // The remainder is taken twice because days before 1970 make the first one negative.
    const int weekday = int(((first + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday (4)
    // The first such weekday of the month, then whole weeks on. For the second Sunday of March
    // 2024, the 1st is a Friday (5): 1 + (0 - 5 + 7) % 7 + 7 = 10.
    int day = 1 + (r.day - weekday + 7) % 7 + 7 * (r.week - 1);
    // Week 5 means the last one. The day is at most 35, so one step back is enough: the last
    // Sunday of October 2024 comes out as 34 and becomes 27.
    if (day > days_in_month(year, r.month)) day -= 7;
    return int(first - days_from_civil({year, 1, 1})) + day - 1;
}

}  // namespace

// The name is appended to a directory path, so each part between slashes must be a plain name. A
// leading, trailing or doubled slash makes an empty part and fails, as do . and .. parts;
// Europe/Paris passes.
bool ZoneRules::valid_name(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    std::size_t from = 0;
    while (true) {
        // With no further slash, find gives npos, and the clamp to the size marks the last part.
        const std::size_t slash = std::min(name.find('/', from), name.size());
        const std::string_view part = name.substr(from, slash - from);
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part)
            if (!(TzText::alpha(c) || TzText::digit(c) || c == '-' || c == '_' || c == '+' || c == '.')) return false;
        if (slash == name.size()) return true;
        from = slash + 1;
    }
}

// The flag given to ZoneFileError separates a name that leads to no zone file (true) from a file
// that is there but cannot be used; Zone::parse words its message by it.
ZoneRules ZoneRules::load(std::string_view name, const std::string& dir) {
    const std::string shown = escaped_excerpt(std::string(name));
    if (!valid_name(name)) throw ZoneFileError(fmt::format("'{}' cannot name a zone file", shown), true);
    const std::string path = dir + "/" + std::string(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw ZoneFileError(fmt::format("zone file {}: {}", path, std::strerror(errno)),
                            errno == ENOENT || errno == ENOTDIR);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Tested on the descriptor after the open. A directory or a pipe counts as no zone at all, so
    // the flag is true.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw ZoneFileError(fmt::format("zone file {}: not a file", path), true);
    if (std::uint64_t(info.st_size) > zone_file_limit)
        throw ZoneFileError(fmt::format("zone file {}: too large", path));
    std::string bytes(std::size_t(info.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ZoneFileError(fmt::format("zone file {}: {}", path, std::strerror(errno)));
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return parse(bytes, path);
}

// Walks the file once from front to back: header, data block, footer. Files past version 1 hold
// the data twice, and only the second copy, with 64-bit times, is used. The text in `what` serves
// the error messages alone.
ZoneRules ZoneRules::parse(std::string_view bytes, const std::string& what) {
    Bytes b{bytes, what};
    Counts c = header(b, true);
    int time_bytes = 4;
    if (c.version != 0) {
        // Past the version 1 data to the 64-bit block.
        b.take(std::size_t(c.time) * 5 + std::size_t(c.type) * 6 + c.chars + std::size_t(c.leap) * 8 + c.isstd + c.isut,
               "version 1 data");
        // The second block has counts of its own, which replace the first's from here on.
        c = header(b, false);
        time_bytes = 8;
    }
    // Times are handled throughout as days of exactly 86400 seconds, which leap seconds would
    // break.
    if (c.leap != 0) b.fail("it counts leap seconds");
    // These takes follow the layout of the block and cannot be reordered: times, type indexes,
    // types, abbreviations, indicators.
    const std::string_view times = b.take(std::size_t(c.time) * std::size_t(time_bytes), "transitions");
    const std::string_view indexes = b.take(c.time, "transitions");
    const std::string_view types = b.take(std::size_t(c.type) * 6, "types");
    const std::string_view chars = b.take(c.chars, "abbreviations");
    // The indicators are not used, but must be passed over to reach the footer.
    b.take(std::size_t(c.isstd) + c.isut, "indicators");

    ZoneRules z;
    std::vector<Type> all(c.type);
    for (std::uint32_t i = 0; i < c.type; ++i) {
        const std::string_view t = types.substr(std::size_t(i) * 6, 6);
        // Narrowed to 32 bits and then made signed: FF FF B9 B0 is -18000, five hours behind UTC.
        const auto offset = std::int32_t(std::uint32_t(Bytes::big_endian(t.substr(0, 4))));
        const auto abbreviation = std::size_t(static_cast<unsigned char>(t[5]));
        if (offset <= -offset_limit || offset >= offset_limit) b.fail("an offset out of range");
        if (static_cast<unsigned char>(t[4]) > 1) b.fail("a daylight-saving flag out of range");
        // The abbreviations are one run of zero-terminated strings and a type gives a start within
        // it: in LMT, EDT, EST, start 4 gives EDT. A start inside another string gives its tail.
        const std::size_t nul = chars.find('\0', abbreviation);
        if (abbreviation >= chars.size() || nul == std::string_view::npos) b.fail("an abbreviation out of range");
        all[i] = {offset, t[4] == 1, std::string(chars.substr(abbreviation, nul - abbreviation))};
    }
    // Type 0 holds before the first transition.
    z.before_ = all[0];
    // Each transition kept is a change of type; types are kept once each.
    const Type* in_force = &all[0];
    std::int64_t last = 0;
    for (std::uint32_t i = 0; i < c.time; ++i) {
        std::int64_t t;
        if (time_bytes == 8)
            t = std::int64_t(Bytes::big_endian(times.substr(std::size_t(i) * 8, 8)));
        else
            t = std::int32_t(std::uint32_t(Bytes::big_endian(times.substr(std::size_t(i) * 4, 4))));
        // Strictly rising times are what the binary search in at() depends on. `last` follows the
        // dropped transitions too, so the whole file is held to the order.
        if (i > 0 && t <= last) b.fail("transitions out of order");
        if (t <= zone_time_min || t >= zone_time_max) b.fail("a transition out of range");
        last = t;
        const auto k = static_cast<unsigned char>(indexes[i]);
        if (k >= c.type) b.fail("a transition to a type out of range");
        // Compared by value, not by index, so two equal entries count as one type and at() gives a
        // single unbroken interval across them.
        if (all[k] == *in_force) continue;
        in_force = &all[k];
        auto known = std::find(z.types_.begin(), z.types_.end(), all[k]);
        // The iterator is taken from insert, since growing the vector makes older ones invalid.
        if (known == z.types_.end()) known = z.types_.insert(z.types_.end(), all[k]);
        z.times_.push_back(t);
        // Fits a byte, as there are at most 256 distinct types.
        z.types_at_.push_back(std::uint8_t(known - z.types_.begin()));
    }
    if (c.version != 0) {
        // The footer: a TZ rule between two newlines, for the instants after
        // the last transition.
        if (b.take(1, "footer") != "\n") b.fail("no footer");
        const std::size_t close = bytes.find('\n', b.at);
        if (close == std::string_view::npos) b.fail("cut short in its footer");
        const std::string_view tz = bytes.substr(b.at, close - b.at);
        // An empty footer is allowed and leaves no rule; the last type then holds for good.
        if (!tz.empty()) {
            try {
                const ZoneRules r = from_tz_string(tz);
                z.has_rule_ = true;
                z.rule_ = r.rule_;
            } catch (const ZoneFileError& e) {
                // The rule's own error does not know the file, so it is thrown again with the path
                // in front.
                b.fail(e.what());
            }
        }
    }
    return z;
}

ZoneRules ZoneRules::from_tz_string(std::string_view tz) {
    TzText t{tz};
    ZoneRules z;
    TzRule& r = z.rule_;
    r.standard.abbreviation = t.name();
    // POSIX counts offsets west of UTC as positive, the reverse of offset_seconds: EST5 gives
    // -18000.
    r.standard.offset_seconds = -t.clock(24);
    if (!t.end()) {
        r.has_dst = true;
        r.summer.dst = true;
        r.summer.abbreviation = t.name();
        // Summer time is an hour ahead of standard unless an offset follows its name: EST5EDT
        // gives -14400.
        r.summer.offset_seconds = r.standard.offset_seconds + 3600;
        if (!t.end() && t.peek() != ',') r.summer.offset_seconds = -t.clock(24);
        if (t.eat(',')) {
            r.start = t.date();
            if (!t.eat(',')) t.fail();
            r.end = t.date();
        } else {
            // No rule given: the United States' since 2007.
            r.start = {Rule::month_week_day, 0, 2, 3, 7200};
            // The first Sunday of November, as the line before is the second Sunday of March, both
            // at 02:00 by the clock then in force.
            r.end = {Rule::month_week_day, 0, 1, 11, 7200};
        }
        if (!t.end()) t.fail();
    }
    z.has_rule_ = true;
    // With no transitions stored, at() answers for every instant from the rule.
    z.before_ = r.standard;
    return z;
}

// Appends the year's two changes in time order, in UTC. Each time is read on the clock in force
// before the change: for New York in 2024 the start is 02:00 + 5 h = 07:00 on 10 March, the end
// 02:00 + 4 h = 06:00 on 3 November.
void ZoneRules::rule_changes(int year, std::vector<std::pair<std::int64_t, const Type*>>& out) const {
    const std::int64_t year_start = std::int64_t(days_from_civil({year, 1, 1})) * 86400;
    const std::int64_t start = year_start + std::int64_t(rule_day(rule_.start, year)) * 86400 + rule_.start.seconds -
                               rule_.standard.offset_seconds;
    const std::int64_t end = year_start + std::int64_t(rule_day(rule_.end, year)) * 86400 + rule_.end.seconds -
                             rule_.summer.offset_seconds;
    // South of the equator summer time usually ends earlier in the year than it starts, so the end
    // goes first.
    if (start <= end) {
        out.emplace_back(start, &rule_.summer);
        out.emplace_back(end, &rule_.standard);
    } else {
        out.emplace_back(end, &rule_.standard);
        out.emplace_back(start, &rule_.summer);
    }
}

// Finds the type in force at t and the longest interval known to hold it, begin included and end
// not. Stored transitions answer up to the last one; after that the footer's rule does, or the
// last type if there is no rule.
ZoneInterval ZoneRules::at(std::int64_t t) const {
    // The first transition after t, so an instant equal to a transition already has the new type.
    const auto next = std::upper_bound(times_.begin(), times_.end(), t);
    const auto interval = [](std::int64_t begin, std::int64_t end, const Type& type) {
        return ZoneInterval{begin, end, type.offset_seconds, type.dst, type.abbreviation};
    };
    // Before the first transition, or with neither transitions nor a rule, the type is before_.
    if (next == times_.begin() && (!times_.empty() || !has_rule_))
        return interval(zone_time_min, times_.empty() ? zone_time_max : times_.front(), before_);
    if (next != times_.end()) {
        const std::size_t k = std::size_t(next - times_.begin()) - 1;
        return interval(times_[k], *next, types_[types_at_[k]]);
    }
    // The rule's intervals may not reach back past the last stored transition.
    const std::int64_t base = times_.empty() ? zone_time_min : times_.back();
    if (!has_rule_) return interval(base, zone_time_max, types_[types_at_.back()]);
    if (!rule_.has_dst) return interval(base, zone_time_max, rule_.standard);
    // The rule's changes of the years around t's, in order (a year's
    // change at the instant of the next year's comes before it).
    const long day = long(std::clamp<std::int64_t>(floor_div64(t, 86400), -3000000, 36000000));
    // The clamp above keeps the year within an int for extreme t.
    const int year = civil_from_days(day).year;
    std::vector<std::pair<std::int64_t, const Type*>> changes;
    // Two years either side leave room for changes that slip over a year's end and for the
    // neighbouring changes that bound the interval.
    for (int y = year - 2; y <= year + 2; ++y) rule_changes(y, changes);
    // The next year's changes only show whether the last ones change the
    // type (they do not where summer time lasts all year).
    const std::size_t counted = changes.size();
    rule_changes(year + 3, changes);
    // From this instant on the list is incomplete, so later changes are not taken as bounds.
    const std::int64_t cut = std::min(changes[counted].first, changes[counted + 1].first);
    // Must be stable: if one year ends summer time at the instant the next begins it, the later
    // year's change has to stay last and win.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The type in force at an instant, and the instants it changes at.
    const auto state = [&](std::int64_t x, bool at_x) {
        // Before the first change, the type is the other one than that change leads to.
        const Type* type = changes.front().second == &rule_.summer ? &rule_.standard : &rule_.summer;
        for (const auto& [when, to] : changes)
            if (when < x || (at_x && when == x)) type = to;
        return type;
    };
    const Type* now = state(t, true);
    std::int64_t begin = base, end = zone_time_max;
    for (const auto& [when, to] : changes) {
        // Changes that cancel out at one instant leave the type as it was and bound nothing. Where
        // all cancel, the interval runs from base to zone_time_max.
        if (when >= cut || state(when, true) == state(when, false)) continue;
        if (when <= t)
            begin = std::max(base, when);
        else if (end == zone_time_max)
            end = when;
    }
    return interval(begin, end, *now);
}

// Gives the first instant at which the clock reads `local`, or the instant of the jump if it skips
// that reading. Zone::day uses it to find midnight.
std::int64_t ZoneRules::earliest_utc(std::int64_t local) const {
    // Offsets stay within offset_limit of zero, so the intervals from two
    // days before to two days after hold every instant the clock reads
    // `local` at, or the jump over it.
    std::int64_t from = local - 2 * 86400, gap = local;
    while (true) {
        const ZoneInterval i = at(from);
        const std::int64_t u = local - i.offset_seconds;
        // Intervals are walked in time order, so the first match is the earlier of two. New York's
        // 01:30 on 3 November 2024 gives 05:30 UTC, not 06:30.
        if (i.begin <= u && u < i.end) return u;
        // The clock had not reached `local` when this interval ended. If the next one starts past
        // it, its beginning is the jump: for 02:30 on 10 March 2024, u is 07:30, the interval ends
        // at 07:00, and 07:00 is returned.
        if (u >= i.end) gap = i.end;
        if (i.end > local + 2 * 86400 || i.end >= zone_time_max) return gap;
        from = i.end;
    }
}

}  // namespace ebbon_host
