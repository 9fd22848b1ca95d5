// Display zones and the local days they cut, from Debian's tzdata.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <date/tz.h>

#include "ebbon_host/tzif.hpp"
#include "ebbon_host/zone.hpp"

using namespace ebbon_host;

TEST(Zone, NamesOffsetsAndUtcAreRead) {
    EXPECT_EQ(Zone::parse("UTC").at(0).offset_minutes, 0);
    EXPECT_EQ(Zone::parse("UTC").at(0).abbreviation, "UTC");
    EXPECT_EQ(Zone::parse("+09:00").at(0).offset_minutes, 540);
    EXPECT_EQ(Zone::parse("-03:30").at(0).offset_minutes, -210);
    EXPECT_TRUE(Zone::parse("+05:45").fixed());
    EXPECT_FALSE(Zone::parse("America/New_York").fixed());
    for (const char* bad : {"Mars/Olympus", "+9", "+09:60", "+15:00", "09:00", "", "+09:00x"})
        EXPECT_THROW(Zone::parse(bad), ZoneError) << bad;
}

// Local days of many kinds: their first instant, length and offsets.
TEST(Zone, LocalDaysRunFromMidnightToMidnightAcrossClockChanges) {
    const struct {
        const char* zone;
        CivilDate date;
        const char* start;  // local midnight, ISO 8601
        int minutes;
        std::size_t spans;
    } cases[] = {
        {"America/New_York", {2024, 3, 9}, "2024-03-09T00:00:00-05:00", 1440, 1},
        {"America/New_York", {2024, 3, 10}, "2024-03-10T00:00:00-05:00", 1380, 2},  // spring forward
        {"America/New_York", {2024, 11, 3}, "2024-11-03T00:00:00-04:00", 1500, 2},  // fall back
        {"Pacific/Kiritimati", {2024, 3, 10}, "2024-03-10T00:00:00+14:00", 1440, 1},
        {"Pacific/Pago_Pago", {2024, 3, 10}, "2024-03-10T00:00:00-11:00", 1440, 1},
        {"Asia/Kathmandu", {2024, 3, 10}, "2024-03-10T00:00:00+05:45", 1440, 1},
        {"Australia/Sydney", {2024, 4, 7}, "2024-04-07T00:00:00+11:00", 1500, 2},  // southern autumn
        {"Australia/Sydney", {2024, 10, 6}, "2024-10-06T00:00:00+10:00", 1380, 2},
        {"Australia/Lord_Howe", {2024, 4, 7}, "2024-04-07T00:00:00+11:00", 1470, 2},  // half an hour
        // Chile moves its clocks at midnight: 2024-09-08 begins at 01:00.
        {"America/Santiago", {2024, 9, 8}, "2024-09-08T01:00:00-03:00", 1380, 1},
        {"+09:00", {2024, 3, 10}, "2024-03-10T00:00:00+09:00", 1440, 1},
    };
    for (const auto& c : cases) {
        const Zone z = Zone::parse(c.zone);
        const LocalDaySpan d = z.day(c.date);
        const std::string what = std::string(c.zone) + " " + format_date(c.date);
        EXPECT_EQ(iso_local(d.start * 60, d.spans.front().offset_minutes), c.start) << what;
        EXPECT_EQ(d.minutes, c.minutes) << what;
        EXPECT_EQ(d.spans.size(), c.spans) << what;
        EXPECT_EQ(z.date_of(d.start * 60), c.date) << what;
        EXPECT_EQ(z.date_of((d.start + d.minutes) * 60), add_days(c.date, 1)) << what;
        // The clock reads the day's last minute as 23:59.
        EXPECT_EQ(d.clock(d.minutes - 1), 1439) << what;
    }
    // The fall-back day reads 01:00 to 01:59 twice, EDT then EST.
    const LocalDaySpan fall = Zone::parse("America/New_York").day({2024, 11, 3});
    EXPECT_EQ(fall.spans[1].from, 120);
    EXPECT_EQ(fall.clock(119), 119);
    EXPECT_EQ(fall.clock(120), 60);
    EXPECT_EQ(fall.spans[0].abbreviation, "EDT");
    EXPECT_EQ(fall.spans[1].abbreviation, "EST");
    EXPECT_EQ(Zone::parse("America/Santiago").day({2024, 9, 8}).first_clock, 60);
}

TEST(Zone, AnOffsetOfSecondsIsAnErrorThatSaysSo) {
    // Kathmandu kept its local mean time, +05:41:16, until 1920.
    try {
        Zone::parse("Asia/Kathmandu").day({1910, 1, 1});
        FAIL() << "no error";
    } catch (const ZoneError& e) {
        EXPECT_NE(std::string(e.what()).find("+05:41:16"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not a whole number of minutes"), std::string::npos) << e.what();
    }
}

// ---- The reader of tzdata's files (tzif.hpp). ----

namespace {

std::string file_bytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
    return s;
}

// The offset and abbreviation at an instant by the C library's localtime_r
// (which reads the same file, and its footer).
std::pair<long, std::string> libc_at(std::int64_t t) {
    const std::time_t tt = std::time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return {tm.tm_gmtoff, tm.tm_zone};
}

const char* const compared_zones[] = {
    "America/New_York",
    "America/Los_Angeles",
    "America/Chicago",
    "America/Denver",
    "America/Phoenix",
    "America/Anchorage",
    "America/Adak",
    "Pacific/Honolulu",
    "America/Santiago",
    "America/Sao_Paulo",
    "America/Havana",
    "America/St_Johns",
    "America/Nuuk",
    "America/Asuncion",
    "America/Mexico_City",
    "Europe/London",
    "Europe/Dublin",
    "Europe/Berlin",
    "Europe/Moscow",
    "Europe/Lisbon",
    "Africa/Casablanca",
    "Africa/Cairo",
    "Asia/Jerusalem",
    "Asia/Tehran",
    "Asia/Kathmandu",
    "Asia/Kolkata",
    "Asia/Tokyo",
    "Asia/Gaza",
    "Australia/Sydney",
    "Australia/Lord_Howe",
    "Australia/Adelaide",
    "Pacific/Auckland",
    "Pacific/Chatham",
    "Pacific/Kiritimati",
    "Pacific/Apia",
    "Antarctica/Troll",
    "UTC",
    "EST5EDT",
};

constexpr std::int64_t from_1970 = 0, to_2100 = 4102444800;  // 2100-01-01 00:00 UTC

}  // namespace

// Every change of offset or abbreviation of a few dozen zones, 1970 to
// 2100: the reader's against the date library's, as far as that library
// reads the file (its transitions, up to 2037: it passes over the footer),
// and against the C library's over the whole span (the footer's rule
// after the file's last transition), at each change and at noon UTC of
// every day between.
TEST(ZoneRules, EveryChangeOf1970To2100AgreesWithTheDateAndCLibraries) {
    const char* const old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    for (const char* name : compared_zones) {
        const ZoneRules z = ZoneRules::load(name);
        const date::time_zone* dz = date::locate_zone(name);
        ::setenv("TZ", (std::string(":") + name).c_str(), 1);
        ::tzset();
        // The changes by each reader, of offset or abbreviation.
        std::vector<std::int64_t> ours, theirs;
        std::int64_t t = from_1970;
        ZoneInterval prev = z.at(t - 1);
        for (ZoneInterval i = z.at(t); i.begin < to_2100; i = z.at(i.end)) {
            ASSERT_LE(i.begin, std::max(t, from_1970)) << name;
            ASSERT_GT(i.end, i.begin) << name;
            if (i.begin >= from_1970 &&
                (i.offset_seconds != prev.offset_seconds || i.abbreviation != prev.abbreviation))
                ours.push_back(i.begin);
            for (const std::int64_t at : {i.begin, i.end - 1}) {
                const auto [off, abbr] = libc_at(std::max(at, from_1970));
                const ZoneInterval w = z.at(std::max(at, from_1970));
                ASSERT_EQ(w.offset_seconds, off) << name << " at " << at;
                ASSERT_EQ(w.abbreviation, abbr) << name << " at " << at;
            }
            prev = i;
            t = i.end;
            if (i.end >= zone_time_max) break;
        }
        for (std::int64_t day = from_1970 + 43200; day < to_2100; day += 86400) {
            const auto [off, abbr] = libc_at(day);
            ASSERT_EQ(z.at(day).offset_seconds, off) << name << " at " << day;
            ASSERT_EQ(z.at(day).abbreviation, abbr) << name << " at " << day;
        }
        // The date library, up to its last transition.
        date::sys_info p = dz->get_info(date::sys_seconds{std::chrono::seconds{from_1970 - 1}});
        std::int64_t last = from_1970;
        for (date::sys_info i = dz->get_info(date::sys_seconds{std::chrono::seconds{from_1970}});;) {
            const std::int64_t begin = i.begin.time_since_epoch().count(), end = i.end.time_since_epoch().count();
            if (begin >= from_1970 && (i.offset != p.offset || i.abbrev != p.abbrev)) theirs.push_back(begin);
            if (begin >= from_1970) last = begin;
            if (end >= to_2100) break;
            p = i;
            i = dz->get_info(i.end);
        }
        std::erase_if(ours, [&](std::int64_t c) { return c > last; });
        EXPECT_EQ(ours, theirs) << name;
    }
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// Local clock times to instants: the earliest of a time read twice, the
// jump of a time skipped, as the date library's to_sys(choose::earliest),
// for every hour of a few zones' years 2020 to 2030.
TEST(ZoneRules, LocalTimesMapAsTheDateLibraryMapsThem) {
    for (const char* name : {"America/New_York", "Australia/Lord_Howe", "America/Santiago", "Europe/Dublin"}) {
        const ZoneRules z = ZoneRules::load(name);
        const date::time_zone* dz = date::locate_zone(name);
        for (std::int64_t local = 1577836800; local < 1893456000; local += 1800) {
            const std::int64_t want = dz->to_sys(date::local_seconds{std::chrono::seconds{local}},
                                                 date::choose::earliest)
                                          .time_since_epoch()
                                          .count();
            ASSERT_EQ(z.earliest_utc(local), want) << name << " local " << local;
        }
    }
}

// Rules of TZ strings (the footers' form): each year's changes, and the
// strings that are refused.
TEST(ZoneRules, TzStringsGiveTheirYearsChanges) {
    const struct {
        const char* tz;
        const char* when;  // an instant, UTC, as ISO 8601
        int offset_minutes;
        const char* abbreviation;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", "2090-03-12T06:59:59", -300, "EST"},
        {"EST5EDT,M3.2.0,M11.1.0", "2090-03-12T07:00:00", -240, "EDT"},
        {"EST5EDT", "2090-11-05T05:59:59", -240, "EDT"},  // no rule given: the same
        {"EST5EDT", "2090-11-05T06:00:00", -300, "EST"},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "2090-04-01T14:59:59", 660, "+11"},  // southern, half hour
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "2090-04-01T15:00:00", 630, "+1030"},
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", "2090-03-26T00:59:59", -180, "-03"},  // negative times
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", "2090-03-26T01:00:00", -120, "-02"},
        {"IST-2IDT,M3.4.4/26,M10.5.0", "2090-03-23T23:59:59", 120, "IST"},  // past 24:00
        {"IST-2IDT,M3.4.4/26,M10.5.0", "2090-03-24T00:00:00", 180, "IDT"},
        {"XXX3YYY,J60/0,J300/0", "2088-03-01T02:59:59", -180, "XXX"},  // J60 is 1 March, leap year or not
        {"XXX3YYY,J60/0,J300/0", "2088-03-01T03:00:00", -120, "YYY"},
        {"XXX3YYY,59/0,300/0", "2088-02-29T02:59:59", -180, "XXX"},  // zero-based: 29 February
        {"XXX3YYY,59/0,300/0", "2088-02-29T03:00:00", -120, "YYY"},
        {"EST5EDT4,0/0,J365/25", "2090-06-01T00:00:00", -240, "EDT"},  // summer time all year
        {"EST5EDT4,0/0,J365/25", "2090-01-01T05:00:00", -240, "EDT"},
        {"JST-9", "2090-01-01T00:00:00", 540, "JST"},
    };
    for (const auto& c : cases) {
        int y, mo, d, h, mi, s;
        ASSERT_EQ(std::sscanf(c.when, "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6);
        const std::int64_t t = std::int64_t(days_from_civil({y, mo, d})) * 86400 + h * 3600 + mi * 60 + s;
        const ZoneInterval i = ZoneRules::from_tz_string(c.tz).at(t);
        EXPECT_EQ(i.offset_seconds, c.offset_minutes * 60) << c.tz << " at " << c.when;
        EXPECT_EQ(i.abbreviation, c.abbreviation) << c.tz << " at " << c.when;
    }
    // Summer time all year has no change at all.
    const ZoneInterval all_year = ZoneRules::from_tz_string("EST5EDT4,0/0,J365/25").at(4000000000);
    EXPECT_EQ(all_year.end, zone_time_max);
    for (const char* bad : {"", "E5", "EST", "EST5EDT,M3.2.0", "EST5EDT,M13.2.0,M11.1.0", "EST5EDT,M3.6.0,M11.1.0",
                            "EST5EDT,M3.2.7,M11.1.0", "EST5EDT,J0,J300", "EST5EDT,M3.2.0/168,M11.1.0", "EST25",
                            "<+1>-1", "EST5EDT,M3.2.0,M11.1.0x", "EST5:60"})
        EXPECT_THROW(ZoneRules::from_tz_string(bad), ZoneFileError) << bad;
}

// Zone names are outside input: none reaches outside the zone directory.
// Files that are cut short or whose fields are out of range are errors.
TEST(ZoneRules, OutsideNamesAndUnsoundFilesAreRefused) {
    for (const char* name : {"America/New_York", "Etc/GMT+5", "EST5EDT", "America/Argentina/Buenos_Aires"})
        EXPECT_TRUE(ZoneRules::valid_name(name)) << name;
    for (const char* name : {"", "/etc/passwd", "../etc/passwd", "America/../../etc/passwd", "America//New_York",
                             "America/", "./UTC", "America/New York", "America/New_York\n", "Zone\\x", "a*b"})
        EXPECT_FALSE(ZoneRules::valid_name(name)) << name;
    try {
        ZoneRules::load("../../etc/passwd");
        FAIL() << "no error";
    } catch (const ZoneFileError& e) {
        EXPECT_TRUE(e.missing);
    }
    EXPECT_THROW(Zone::parse("../../../../etc/passwd"), ZoneError);
    EXPECT_THROW(Zone::parse("right/UTC"), ZoneError);  // leap seconds

    const std::string good = file_bytes(std::string(default_zoneinfo_dir) + "/America/New_York");
    ASSERT_GT(good.size(), 1000u);
    ASSERT_NO_THROW(ZoneRules::parse(good, "good"));
    // Cut short anywhere before the footer's end: an error, never a crash.
    for (std::size_t n = 0; n + 1 < good.size(); ++n)
        EXPECT_THROW(ZoneRules::parse(good.substr(0, n), "cut"), ZoneFileError) << n << " bytes";
    // The 64-bit block's header: counts at 44 + v1 size + 20 ... 44.
    const auto u32 = [](const std::string& s, std::size_t at) {
        return std::uint32_t(static_cast<unsigned char>(s[at])) << 24 |
               std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16 |
               std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8 | static_cast<unsigned char>(s[at + 3]);
    };
    const std::uint32_t v1_time = u32(good, 32), v1_type = u32(good, 36), v1_chars = u32(good, 40);
    const std::size_t second = 44 + v1_time * 5 + v1_type * 6 + v1_chars + u32(good, 20) + u32(good, 24);
    const std::uint32_t time = u32(good, second + 32), type = u32(good, second + 36);
    const std::size_t times = second + 44, indexes = times + time * 8, types = indexes + time;
    const auto changed = [&](std::size_t at, char to) {
        std::string s = good;
        s[at] = to;
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"a type out of range", changed(indexes + 3, char(type))},
        {"an abbreviation out of range", changed(types + 5, char(200))},
        {"transitions out of order", changed(times + 8 * 5 + 3, char(0x7f))},
        {"a daylight-saving flag out of range", changed(types + 4, 2)},
        {"an offset out of range", changed(types, char(0x7f))},
        {"leap seconds", changed(second + 31, 1)},
        {"unknown version", changed(4, 'x')},
        {"no footer", changed(good.rfind('\n', good.size() - 2), 'x')},
        {"a footer not a rule", changed(good.size() - 3, '!')},
    };
    for (const auto& b : bad) EXPECT_THROW(ZoneRules::parse(b.bytes, b.what), ZoneFileError) << b.what;
}
