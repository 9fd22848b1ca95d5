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

struct Outcome {
    int status;
    std::string out, err;
};

class Formats : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / fmt::format("ebbon-formats-test-{}", ::getpid());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path path(const std::string& name) const { return dir_ / name; }

    Outcome run(const std::vector<std::string>& args) const {
        std::string command = fmt::format("cd '{}' && '{}'", dir_.string(), EBBON_CLI_PROGRAM);
        for (const std::string& a : args) command += " '" + a + "'";
        command += " </dev/null >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(path("stdout.txt")), read(path("stderr.txt"))};
    }

    fs::path dir_;
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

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
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> text_lines, html_parts;
        int rows;
    };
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
        ASSERT_EQ(text.status, 0) << c.what << ": " << text.err;
        for (const std::string& line : c.text_lines)
            EXPECT_NE(text.out.find(line), std::string::npos) << c.what << ": " << line << " not in:\n" << text.out;
        args.insert(args.end(), {"--format", "html", "--output", "calendar.html"});
        const Outcome html = run(args);
        ASSERT_EQ(html.status, 0) << c.what << ": " << html.err;
        const std::string page = read(path("calendar.html"));
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u) << c.what;
        for (const std::string& part : c.html_parts)
            EXPECT_NE(page.find(part), std::string::npos) << c.what << ": " << part;
        EXPECT_EQ(count(page, "<tr"), std::size_t(c.rows + 1)) << c.what;
        // One file: nothing to fetch or run.
        for (const char* banned : {"<script", "href", "src=", "url(", "@import"})
            EXPECT_EQ(page.find(banned), std::string::npos) << c.what << ": " << banned;
    }
}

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
    EXPECT_NE(march.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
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
            ASSERT_GT(out.size(), 33u);
            EXPECT_EQ(out.substr(0, 8), "\x89PNG\r\n\x1a\n") << c.file;
            EXPECT_EQ(out.substr(12, 4), "IHDR");
            EXPECT_EQ(big_endian(out, 16), c.width) << c.file;
            EXPECT_EQ(big_endian(out, 20), c.height) << c.file;
        } else {
            EXPECT_NE(out.find(fmt::format("width=\"{}\" height=\"{}\"", c.width, c.height)), std::string::npos)
                << c.file;
        }
    }
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--width", "399"},
                                                {"--width", "4001"},
                                                {"--height", "239"},
                                                {"--height", "3001"},
                                                {"--format", "jpeg"}}) {
        std::vector<std::string> args{"plot", "--output", "bad.png"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(run(args).status, 2) << bad[0] << " " << bad[1];
    }
    EXPECT_FALSE(fs::exists(path("bad.png")));
}
