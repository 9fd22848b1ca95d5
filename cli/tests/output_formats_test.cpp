// The month calendar, the PNG picture and the bounds of their options, run
// as a user runs the program.  (The iCalendar files are read by a real
// parser in ics_check.py.)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

// The result of one run. status is the exit code, or -1 when std::system's result is not a normal
// exit, so it can never match the 0 or 2 the tests expect. out and err hold the complete bytes of
// both streams, which lets a PDF written to standard output be checked like text.
struct Outcome {
    int status;
    std::string out, err;
};

// Gives each test a scratch directory that exists only while the test runs. run() makes it the
// program's working directory, so a plain name such as "a.png" passed to --output lands where
// path("a.png") finds it.
class Formats : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process reuse the same name one after another, which works because TearDown removes the
        // directory each time.
        dir_ = fs::temp_directory_path() / fmt::format("ebbon-formats-test-{}", ::getpid());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps PNG and PDF bytes as they are. A file that cannot be opened gives an empty
    // string rather than an error, so a missing output shows up in the caller's size or content
    // checks.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path path(const std::string& name) const { return dir_ / name; }

    // Runs the program through the shell and waits for it. Arguments are wrapped in single quotes
    // with no escaping, so none may contain a single quote itself. Each call overwrites stdout.txt
    // and stderr.txt, but the returned Outcome holds its own copies and stays valid after later
    // runs.
    Outcome run(const std::vector<std::string>& args) const {
        // The cd comes first, so a relative program path would be looked up from the scratch
        // directory. Because of the &&, a failed cd stops the program from running somewhere else.
        std::string command = fmt::format("cd '{}' && '{}'", dir_.string(), EBBON_CLI_PROGRAM);
        for (const std::string& a : args) command += " '" + a + "'";
        // The redirections belong to the program, after the cd, so both files are created in the
        // scratch directory. Input from /dev/null means the program meets end of file at once
        // instead of waiting on a terminal.
        command += " </dev/null >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(path("stdout.txt")), read(path("stderr.txt"))};
    }

    fs::path dir_;
};

// Counts overlapping matches too, since each search restarts one character after the last hit:
// "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Reads the four bytes from at, most significant first, as PNG stores its integers: 00 00 03 E8
// gives 3 * 256 + 232 = 1000. The cast to unsigned char matters where char is signed, as E8 would
// otherwise widen to FFFFFFE8 and spoil the upper bytes. The caller must make sure that at + 3 is
// inside the string.
std::uint32_t big_endian(const std::string& s, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(s[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8 |
           std::uint32_t(static_cast<unsigned char>(s[at + 3]));
}

}  // namespace

// Each case: a station and month, lines the text calendar holds, and words
// its HTML holds.
TEST_F(Formats, CalendarsSayEachDaysTidesAndSunInTheStationsClock) {
    // text_lines and html_parts are searched for anywhere in the output; a "\n" at the start or
    // end of an entry ties it to the start or end of a line. rows is the number of days in the
    // month.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> text_lines, html_parts;
        int rows;
    };
    // Column spacing is part of what is compared. On the day of the clock change each tide and sun
    // time carries its zone abbreviation, while on other days that column stays blank, as the rows
    // for 9 and 10 March show.
    const Case cases[] = {
        {"spring forward (23-hour day)",
         {"--station", "8443970", "--month", "2025-03"},
         {"Boston, Boston Harbor, Massachusetts (8443970)\n",
          "March 2025  times America/New_York (EST, EDT)  heights in ft above Mean Lower Low Water\n",
          "\nSun  9  00:42 EST L  1.48  08:07 EDT H  9.68  14:39 EDT L  0.59  20:59 EDT H  8.45  07:05 EDT  18:44 EDT  "
          "waxing gibbous 80%   EST to EDT at 03:00\n",
          "\nMon 10  02:48     L  1.37  09:13     H  9.76  15:40     L  0.46  21:58     H  8.73  07:03      18:45      "
          "waxing gibbous 88%\n",
          // The full moon of 2025-03-14 06:54:xx UTC on its local day.
          "\nFri 14  00:07     H  9.61  06:07     L  0.31  12:22     H 10.01  18:29     L  0.20  06:56      18:50      "
          "full moon 02:54\n",
          "\nsource NOAA, licence public domain\n"},
         {"<td class=\"date\">Sun 9</td><td class=\"low\">00:42 EST L 1.48</td>", "EST to EDT at 03:00"},
         31},
        {"fall back (25-hour day)",
         {"--station", "8443970", "--month", "2025-11"},
         {"EDT to EST at 01:00"},
         {"EDT to EST at 01:00"},
         30},
        {"midnight sun above 70 N",
         {"--station", "9494935", "--month", "2025-06"},
         {"June 2025  times America/Anchorage (AKDT)", "sun up all day  -       first quarter 19:41\n"},
         {"<td class=\"sun\">sun up all day</td><td class=\"sun\">-</td>"},
         30},
        {"polar night",
         {"--station", "9494935", "--month", "2025-12"},
         {"sun down all day  -       waxing gibbous 86%\n"},
         {"sun down all day"},
         31},
        {"offset station with a Latin-1 name",
         {"--station", "9759394/sub", "--month", "2025-02"},
         {"Mayag\u00fcez, Puerto Rico (sub) (9759394/sub)\n", "February 2025  times America/Puerto_Rico (AST)"},
         {"<title>Tides: Mayag\u00fcez, Puerto Rico (sub) (9759394/sub)</title>", "<meta charset=\"utf-8\">"},
         28},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"calendar"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome text = run(args);
        // A failed run ends the whole test here, since the searches below would only repeat the
        // failure for every expected line.
        ASSERT_EQ(text.status, 0) << c.what << ": " << text.err;
        for (const std::string& line : c.text_lines)
            EXPECT_NE(text.out.find(line), std::string::npos) << c.what << ": " << line << " not in:\n" << text.out;
        // The HTML run reuses the text run's arguments with the format and file added, so both
        // formats are checked for the same station and month.
        args.insert(args.end(), {"--format", "html", "--output", "calendar.html"});
        const Outcome html = run(args);
        ASSERT_EQ(html.status, 0) << c.what << ": " << html.err;
        const std::string page = read(path("calendar.html"));
        // rfind with position 0 can match only at the very start, so this is a "starts with" test
        // that does not scan the page.
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u) << c.what;
        for (const std::string& part : c.html_parts)
            EXPECT_NE(page.find(part), std::string::npos) << c.what << ": " << part;
        // One row for each day plus one heading row: 32 for March. Leaving the tag open in "<tr"
        // also counts rows that carry attributes.
        EXPECT_EQ(count(page, "<tr"), std::size_t(c.rows + 1)) << c.what;
        // One file: nothing to fetch or run.
        for (const char* banned : {"<script", "href", "src=", "url(", "@import"})
            EXPECT_EQ(page.find(banned), std::string::npos) << c.what << ": " << banned;
    }
}

// Covers a whole year sent to standard output, one month sent to a file on letter paper, and
// option sets that must be refused with status 2 and nothing on standard output.
TEST_F(Formats, CalendarPdfIsAPageAMonth) {
    const Outcome year = run({"calendar", "--station", "8443970", "--year", "2025", "--format", "pdf"});
    ASSERT_EQ(year.status, 0) << year.err;
    EXPECT_EQ(year.out.rfind("%PDF-1.", 0), 0u);
    EXPECT_EQ(year.out.substr(year.out.size() - 6), "%%EOF\n");
    // Each page object once (not the /Pages tree).
    EXPECT_EQ(count(year.out, "/Type /Page\n") + count(year.out, "/Type /Page "), 12u);
    const Outcome letter = run({"calendar", "--station", "8443970", "--month", "2025-03", "--format", "pdf", "--paper",
                                "letter", "--output", "march.pdf"});
    ASSERT_EQ(letter.status, 0) << letter.err;
    EXPECT_EQ(letter.out, "");
    const std::string march = read(path("march.pdf"));
    // PDF page sizes are in points of 1/72 inch, so letter paper, 8.5 by 11 inches, is 612 by 792.
    EXPECT_NE(march.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
    // The first element names its type so that the list's element type can be deduced; the others
    // convert to it. The empty entry stands for a calendar with neither --month nor --year.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--month", "2025-13"},
                                                {"--month", "2025-3"},
                                                {"--year", "1900"},
                                                {"--month", "2025-03", "--year", "2025"},
                                                {},
                                                {"--month", "2025-03", "--paper", "a3"}}) {
        std::vector<std::string> args{"calendar", "--station", "8443970"};
        args.insert(args.end(), bad.begin(), bad.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << fmt::format("{}", fmt::join(bad, " ")) << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Formats, PlotsArePngOrSvgOfTheSizeAsked) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
        bool png;
        std::uint32_t width, height;
    };
    // Without --format the file's extension picks the picture type; with it, the extension is
    // ignored, so "c.png" must hold SVG. The sizes left out show the defaults of 1000 by 540.
    const Case cases[] = {
        {{"--output", "a.svg"}, "a.svg", false, 1000, 540},
        {{"--output", "a.png"}, "a.png", true, 1000, 540},
        {{"--format", "png", "--output", "b", "--width", "640", "--height", "400"}, "b", true, 640, 400},
        {{"--format", "svg", "--output", "c.png", "--width", "1600"}, "c.png", false, 1600, 540},
        {{"--days", "31", "--output", "d.png", "--width", "4000", "--height", "240"}, "d.png", true, 4000, 240},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"plot", "--date", "2024-03-01"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        const std::string out = read(path(c.file));
        if (c.png) {
            // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13,
            // checksum 4). More than 33 bytes therefore means something follows the header, and
            // that the fixed offsets below are inside the string.
            ASSERT_GT(out.size(), 33u);
            EXPECT_EQ(out.substr(0, 8), "\x89PNG\r\n\x1a\n") << c.file;
            EXPECT_EQ(out.substr(12, 4), "IHDR");
            // Width is the first field of the IHDR data, at 8 + 4 + 4 = 16, and height follows at
            // 20.
            EXPECT_EQ(big_endian(out, 16), c.width) << c.file;
            EXPECT_EQ(big_endian(out, 20), c.height) << c.file;
        } else {
            EXPECT_NE(out.find(fmt::format("width=\"{}\" height=\"{}\"", c.width, c.height)), std::string::npos)
                << c.file;
        }
    }
    // A width of 4000 and a height of 240 are accepted above, so 4001 and 239 test the first
    // values past those limits.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--width", "399"},
                                                {"--width", "4001"},
                                                {"--height", "239"},
                                                {"--height", "3001"},
                                                {"--format", "jpeg"}}) {
        std::vector<std::string> args{"plot", "--output", "bad.png"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(run(args).status, 2) << bad[0] << " " << bad[1];
    }
    // All the refused runs name the same file in the same directory, so one check at the end shows
    // that none of them left a picture behind.
    EXPECT_FALSE(fs::exists(path("bad.png")));
}

// Current stations in the forms people read: a table of any span (cut to
// --from/--to times, in its zone's abbreviations, --clock 12), a month
// calendar of slacks and maxima, a PNG plot; several stations in one run.
TEST_F(Formats, CurrentStationsHaveTablesCalendarsAndPictures) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;   // lines the output holds
        std::vector<std::string> absent;  // parts it does not hold
    };
    // The absent parts prove the cuts: 00:05 is an event of ACT4996_1 in the first case and must
    // vanish when the same day starts at 06:00. In the Alaska case the first event printed falls
    // after the clock change, so AKST must not appear although the span opens before it.
    const Case cases[] = {
        // A reference station's day, its events between the sun's and moon's.
        {{"--station", "ACT4996_1", "--from", "2025-01-15", "--to", "2025-01-15"},
         {"Baltimore Harbor Approach (off Sandy Point), Maryland Current (ACT4996_1)",
          "zone America/New_York, current in knots, flood + (25° true), ebb - (190° true)", "2025-01-15 Wednesday",
          "  00:05 EST      -1.10 knots  max ebb, 190° true", "  03:44           0.00 knots  slack, flood begins",
          "  06:18           0.60 knots  max flood, 25° true", "  07:22        sunrise", "  19:03        moonrise",
          "  21:25           0.00 knots  slack, ebb begins"},
         {"2025-01-16"}},
        // An offset station on the day the clock springs forward, cut to
        // 01:00-12:00, on a 12-hour clock.
        {{"--station", "PCT2676_1", "--from", "2025-03-09T01:00", "--to", "2025-03-09T12:00", "--clock", "12"},
         {"offset station of SEA0103_8 Wrangell Narrows (off Petersburg), Alaska Current (6d); speeds interpolated "
          "between corrected events",
          "   3:01 AM AKDT     -1.11 knots  max ebb, 245° true", "   8:10 AM           1.88 knots  max flood, 65° true",
          "  10:40 AM           0.00 knots  slack, ebb begins"},
         {"PM", "sunset", "AKST"}},
        // Knots squared at Hell Gate, in metres per second.
        {{"--station", "ACT3401_1", "--from", "2025-03-09", "--to", "2025-03-09", "--units", "m/s"},
         {"zone America/New_York, current in m/s, flood + (50° true), ebb - (230° true)",
          "  04:12 EDT       1.55 m/s  max flood, 50° true", "  10:27          -2.11 m/s  max ebb, 230° true"},
         {"knots"}},
        // A current station and a tide station, each a block of its own.
        {{"--station", "ACT4996_1", "--station", "8443970", "--from", "2025-01-15T06:00", "--to", "2025-01-15T12:00"},
         {"  06:18 EST       0.60 knots  max flood, 25° true", "  11:53          -0.61 knots  max ebb, 190° true",
          "Boston, Boston Harbor, Massachusetts (8443970)", "  11:59        high        10.76 ft",
          // The moon's events within a cut day, at both.
          "  08:47        moonset", "  08:34        moonset"},
         {"00:05", "18:06"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"range", "--format", "text"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run(args);
        const std::string what = fmt::format("{}", fmt::join(c.args, " "));
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        // The added newline ties each expected entry to the end of its line, so trailing text such
        // as a wrong unit or an extra abbreviation fails the match.
        for (const std::string& l : c.lines) EXPECT_NE(r.out.find(l + "\n"), std::string::npos) << what << ": " << l;
        for (const std::string& a : c.absent) EXPECT_EQ(r.out.find(a), std::string::npos) << what << ": " << a;
    }

    // Several stations' JSON: one document, the current station's with its speeds' units.
    const Outcome json = run({"range", "--station", "8443970", "--station", "ACT4996_1", "--from", "2025-01-15", "--to",
                              "2025-01-15", "--events", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"stations\":[{", 0), 0u);
    EXPECT_NE(json.out.find("},{\"station\":{\"name\":\"Baltimore Harbor Approach"), std::string::npos);
    // JSON keeps the seconds of the event that the text table above shows as 06:18.
    EXPECT_NE(json.out.find("\"kind\":\"max_flood\",\"time\":\"06:18:26\""), std::string::npos);
    // These characters close the last station, the list of stations and the document, so nothing
    // may follow but the newline.
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}]}\n");

    // The calendar: a row a day of slacks (S) and maxima (F, E) with their speeds.
    const Outcome text = run({"calendar", "--station", "ACT4996_1", "--month", "2025-03"});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const std::string& l :
         {"March 2025  times America/New_York (EST, EDT)  speeds in knots, flood +, ebb -",
          "Sat  1  02:54     S        06:01     F  0.93  09:09     S        12:13     E -0.90",
          "Sun  9  01:19 EST F  0.39  04:49 EDT S        07:51 EDT E -0.54", "F maximum flood, E maximum ebb, S slack"})
        EXPECT_NE(text.out.find(l), std::string::npos) << l;
    const Outcome html = run({"calendar", "--station", "ACT4996_1", "--month", "2025-03", "--format", "html"});
    ASSERT_EQ(html.status, 0) << html.err;
    for (const std::string& part :
         {"<title>Currents: Baltimore Harbor Approach", "size: landscape;", "<th colspan=\"8\">Slack, maximum flood",
          "<tr><td class=\"date\">Sat 1</td><td class=\"slack\">02:54 S</td><td class=\"flood\">06:01 F 0.93</td>",
          "<td class=\"ebb\">12:13 E -0.90</td>", "full moon 02:54", "Current constants: NOAA"})
        EXPECT_NE(html.out.find(part), std::string::npos) << part;
    const Outcome pdf = run({"calendar", "--station", "ACT3401_1", "--month", "2025-03", "--format", "pdf"});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    // A4 turned on its side: 297 mm / 25.4 * 72 = 841.89 points wide and 210 mm gives 595.28 high.
    EXPECT_NE(pdf.out.find("/MediaBox [ 0 0 841.89 595.28 ]"), std::string::npos);

    // PNG at the size asked; SVG by default.
    for (const std::string& station : {"ACT4996_1", "PCT2676_1", "ACT3401_1"}) {
        const Outcome r = run({"plot", "--station", station, "--date", "2025-01-15", "--output", "c.png", "--width",
                               "800", "--height", "400"});
        // Each station writes over the same c.png, so stopping on a failed run keeps the previous
        // station's picture from being checked in its place.
        ASSERT_EQ(r.status, 0) << station << ": " << r.err;
        const std::string png = read(path("c.png"));
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << station;
        EXPECT_EQ(big_endian(png, 16), 800u) << station;
        EXPECT_EQ(big_endian(png, 20), 400u) << station;
    }
    // An output of "-" sends the picture to standard output, where there is no extension to choose
    // a format by.
    const Outcome svg = run({"plot", "--station", "ACT4996_1", "--date", "2025-01-15", "--output", "-"});
    EXPECT_NE(svg.out.find("width=\"1000\" height=\"540\""), std::string::npos);

    // What a current station has not: levels to cross; a CSV of tide columns.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--station", "ACT4996_1", "--mark", "1"},
                                                {"--station", "ACT4996_1", "--ics-sun"},
                                                {"--station", "ACT4996_1", "--station", "8443970"}}) {
        std::vector<std::string> args{"range", "--from", "2025-01-15", "--to", "2025-01-15"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(run(args).status, 2) << fmt::format("{}", fmt::join(bad, " "));
    }
}
