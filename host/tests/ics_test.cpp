/*
 * Checks calendar text from the inside out: lines are folded and then unfolded again to prove
 * nothing is lost, then escaping, station keys and one whole single-event file are compared with
 * exact octets.
 */
#include <gtest/gtest.h>

#include <string>

#include "ebbon_host/ics.hpp"

using namespace ebbon_host;

TEST(Ics, LinesFoldAt75OctetsBetweenCharacters) {
    // Cuts at 75 octets, then at 74 after the space; a two-octet character
    // that would straddle the cut moves whole to the next line.
    for (const std::size_t lead : {0u, 1u, 72u, 73u, 74u}) {
        const std::string line = "DESCRIPTION:" + std::string(lead, 'a') + std::string(40, 'x') + "\u00fc\u00fc\u00fc" +
                                 std::string(100, 'y') + "\u00fc";
        const std::string folded = ics_folded(line);
        std::string joined;
        std::size_t start = 0;
        while (start < folded.size()) {
            const std::size_t end = folded.find("\r\n", start);
            // The last line needs its CRLF too. Stopping here matters: npos + 2 wraps to 1, so the
            // loop would never end.
            ASSERT_NE(end, std::string::npos);
            const std::string part = folded.substr(start, end - start);
            EXPECT_LE(part.size(), 75u) << lead;
            // No line starts or ends inside a character.
            EXPECT_NE(static_cast<unsigned char>(part[start == 0 ? 0 : 1]) & 0xC0, 0x80u) << lead;
            // 0xC0 and above opens a multi-octet character; 0x80 to 0xBF may end a line, since it
            // closes one.
            EXPECT_LT(static_cast<unsigned char>(part.back()), 0xC0u) << lead;
            joined += start == 0 ? part : part.substr(1);
            if (start > 0) EXPECT_EQ(part[0], ' ');
            start = end + 2;
        }
        EXPECT_EQ(joined, line) << lead;
    }
    // The limit excludes the CRLF: 75 octets stay whole, and the 76th goes alone behind a space.
    EXPECT_EQ(ics_folded(std::string(75, 'a')), std::string(75, 'a') + "\r\n");
    EXPECT_EQ(ics_folded(std::string(76, 'a')), std::string(75, 'a') + "\r\n a\r\n");
}

TEST(Ics, TextIsEscapedAndStationKeysAreSafe) {
    EXPECT_EQ(ics_escaped("a,b;c\\d\ne\r\nf\tg"), "a\\,b\\;c\\\\d\\ne\\nf g");
    Station st;
    st.name = "Bay; of, \u00fcs";
    EXPECT_EQ(ics_station_key(st), "Bay%3B%20of%2C%20%C3%BCs");
    // Once set, the id replaces the name as the key, with its slash percent-encoded.
    st.id = "ticon/aberdeen-abe-gbr-bodc";
    EXPECT_EQ(ics_station_key(st), "ticon%2Faberdeen-abe-gbr-bodc");
    // 86400 + 3600 + 59 is 01:00:59 on 2 January 1970; the expected UID and DTSTART drop the 59
    // seconds.
    const std::string file = ics_text({"Tides: x", "k", "x", std::nullopt, 86400},
                                      {{86400 + 3600 + 59, "high", "High 1.0 m", "", "Tide"}});
    EXPECT_NE(file.find("\r\nUID:k-high-19700102T010000Z@ebbon\r\nDTSTAMP:19700102T000000Z\r\n"
                        "DTSTART:19700102T010000Z\r\nSUMMARY:High 1.0 m\r\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(file.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
    EXPECT_EQ(file.substr(file.size() - 15), "END:VCALENDAR\r\n");
}
