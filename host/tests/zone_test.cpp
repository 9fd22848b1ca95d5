// Display zones and the local days they cut, from Debian's tzdata.
#include <gtest/gtest.h>

#include <string>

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
