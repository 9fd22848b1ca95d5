// The built program, run as a user runs it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ebbon_host/constituents.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/tide_database.hpp"
#include "tcd_fixture.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

// Numbers read as floats, the way the program wrote them.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Runs the built program through the shell and checks its exit status, its two output streams and
// the files it leaves. Tests use the Command fixture: SetUp makes an empty directory, write() puts
// input files there, run() starts the program inside it and returns an Outcome, and read() fetches
// what was written. Expected values come from stored outputs, from the library called directly,
// from literal text, or from a second run that must agree with the first. Some tests also need the
// installed harmonics file, the tide database, or a preloaded library that disturbs reads and
// writes.
struct Outcome {
    // The exit code as the shell reports it, or -1 when the shell itself did not exit normally. A
    // program ended by a signal under a living shell shows as 128 plus the signal number, 143 for
    // SIGTERM, so neither case can pass for the statuses 0, 1 and 2 the tests expect.
    int status;
    std::string out, err;
};

// A listing with each run of spaces as one: the id column's width follows
// the longest id listed.
std::string squeezed(const std::string& text) {
    std::string out;
    // A space is kept unless the last kept character is a space too. Line ends are not touched, so
    // an expected text can still hold "\n" to pin where a row starts or stops.
    for (const char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

class Command : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests in one process
        // share the name, which is why the directory is removed before it is made: a test must not
        // see files of the one before.
        dir_ = fs::temp_directory_path() /
               fmt::format("ebbon-command-test-{}-{}", ::getpid(), testing::UnitTest::GetInstance()->random_seed());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // GoogleTest calls this after a failed ASSERT or a GTEST_SKIP as well, so tests need no
    // clean-up of their own. remove_all deletes a symbolic link itself and not what it points at.
    void TearDown() override { fs::remove_all(dir_); }

    // run() changes into dir_ before it starts the program, so a bare name such as "bad.toml" in
    // an argument and path("bad.toml") here mean the same file.
    fs::path path(const std::string& name) const { return dir_ / name; }

    // Reads in binary, so comparisons are of exact bytes. A file that cannot be opened gives an
    // empty string, not an error, and run() depends on this when standard output goes somewhere
    // other than stdout.txt.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next run() starts. An existing file of that name is replaced.
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // Runs the program with the arguments (each quoted for the shell), and
    // `env` (NAME=value words) before it; standard output goes to `out`.
    Outcome run(const std::vector<std::string>& args, const std::string& env = "",
                const std::string& out = "stdout.txt") const {
        // `env` goes in unquoted so that the shell sees its words as assignments, or as a command
        // prefix such as `env -u HOME`. A value with spaces in it needs quotes of its own. The
        // arguments are wrapped in single quotes, so an argument must not contain one; newlines
        // and escape characters pass through as they are.
        std::string command = fmt::format("cd '{}' && {} '{}'", dir_.string(), env, EBBON_CLI_PROGRAM);
        for (const std::string& a : args) command += " '" + a + "'";
        // Standard input is empty, so nothing can wait for typing. The redirections are relative
        // to dir_ because the `cd` comes first; with `out` set to /dev/full no stdout.txt is made.
        command += " </dev/null >" + out + " 2>stderr.txt";
        const int raw = std::system(command.c_str());
        Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(path("stdout.txt")), read(path("stderr.txt"))};
        // Both captures are removed so that a test can list the directory afterwards and find just
        // the files that it or the program made, and so that no later run reads an old capture.
        fs::remove(path("stdout.txt"));
        fs::remove(path("stderr.txt"));
        return r;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(Command, DayJsonCarriesTheModuleHeightsUnchanged) {
    // +09:00 is the zone the module itself works in, so minute 0 of the printed day is minute 0 of
    // the module's, and the heights can be compared index by index with no shift.
    const Outcome r = run({"day", "--date", "2024-03-01", "--format", "json", "--step", "1", "--zone", "+09:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json doc = Json::parse(r.out);
    EXPECT_EQ(doc["station"]["name"], "Apra Harbor, Guam");
    EXPECT_EQ(doc["station"]["units"], "cm");
    // Compared with ==, not within a tolerance: Json holds its numbers as floats, so the printed
    // text must read back to the very same float.
    EXPECT_EQ(doc["station"]["mean_level"].get<float>(), 41.7576f);
    EXPECT_EQ(doc["date"], "2024-03-01");
    EXPECT_EQ(doc["zone"], "+09:00");
    EXPECT_EQ(doc["start"], "2024-03-01T00:00:00+09:00");

    std::array<float, EBBON_MINUTES> direct;
    float sunrise, sunset;
    // Calls the prediction directly, past the day and zone handling, to get the module's own
    // heights as the reference for the printed ones.
    predict(builtin_station(), {2024, 3, 1}, direct, sunrise, sunset);
    ASSERT_EQ(doc["heights"].size(), std::size_t(EBBON_MINUTES));
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        const float got = doc["heights"][m].get<float>();
        // The ASSERT stops at the first minute that differs, where a fault across the day would
        // otherwise print one failure per minute. Seventeen digits in the message show a
        // difference in the last bit.
        ASSERT_EQ(got, direct[m]) << fmt::format("minute {}: got {:.17g}, want {:.17g}", m, got, direct[m]);
    }
    EXPECT_EQ(doc["sunrise"], *clock_hms(sunrise));
    EXPECT_EQ(doc["sunset"], *clock_hms(sunset));
    EXPECT_EQ(doc["sun_events"][0]["at"], "2024-03-01T" + *clock_hms(sunrise) + "+09:00");

    // This Forecast is given no zone, yet its minutes must agree with the run made with --zone
    // +09:00. The loop holds the time, the timestamp, the kind and the height of the extremes
    // against it.
    Forecast forecast(builtin_station());
    const Day day = forecast.day({2024, 3, 1});
    ASSERT_EQ(doc["extremes"].size(), day.extremes.size());
    for (std::size_t k = 0; k < day.extremes.size(); ++k) {
        EXPECT_EQ(doc["extremes"][k]["time"], clock_hm(day.extremes[k].minute));
        EXPECT_EQ(doc["extremes"][k]["at"], "2024-03-01T" + clock_hm(day.extremes[k].minute) + ":00+09:00");
        EXPECT_EQ(doc["extremes"][k]["kind"], kind_name(day.extremes[k].kind));
        EXPECT_EQ(doc["extremes"][k]["height"].get<float>(), day.extremes[k].height);
    }

    // The default step lists every hour.
    const Outcome hourly = run({"day", "--date", "2024-03-01", "--format", "json", "--zone", "+09:00"});
    const Json h = Json::parse(hourly.out);
    ASSERT_EQ(h["heights"].size(), 24u);
    // Entry 13 of the hourly list is 13:00, minute 13 * 60 = 780 of the same direct prediction.
    EXPECT_EQ(h["heights"][13].get<float>(), direct[13 * 60]);
}

// The printed forms of one day and of a few days, byte for byte: the
// outputs are defined to the last bit, so the stored files stay as they are
// (cli/tests/data/, written by the program at the time and checked by eye).
TEST_F(Command, DaysPrintAsTheStoredOutputs) {
    const struct {
        std::vector<std::string> args;
        const char* file;
    } cases[] = {
        {{"day", "--date", "2024-03-01", "--zone", "+09:00"}, "day-2024-03-01.txt"},
        {{"day", "--date", "2024-03-01", "--format", "csv", "--step", "90", "--zone", "+09:00"},
         "day-2024-03-01-step90.csv"},
        {{"day", "--date", "2024-03-01", "--format", "json", "--zone", "+09:00"}, "day-2024-03-01.json"},
        {{"range", "--from", "2024-02-29", "--to", "2024-03-01", "--events", "--zone", "+09:00"},
         "range-2024-02-29-events.csv"},
        {{"range", "--from", "2024-03-01", "--to", "2024-03-03", "--format", "json", "--zone", "+09:00"},
         "range-2024-03-01-03.json"},
        {{"range", "--from", "2024-03-01", "--to", "2024-03-01", "--format", "json", "--events", "--zone", "+09:00"},
         "range-2024-03-01-events.json"},
        // Bar Harbor as the clocks go back: 01:00 twice, with two offsets;
        // by the module's method (the program's output before the file's
        // method) and by the file's.
        {{"range", "--station", "8413320", "--from", "2024-11-02", "--to", "2024-11-04", "--step", "60", "--method",
          "module"},
         "range-8413320-2024-11-02-04.csv"},
        {{"range", "--station", "8413320", "--from", "2024-11-02", "--to", "2024-11-04", "--step", "60"},
         "range-8413320-2024-11-02-04-file.csv"},
        // Tide tables: the clocks going forward with a mark; a polar day; an
        // offset station as the clocks go back; part of a day on the 12-hour
        // clock; two stations, one named outside ASCII, as text and as CSV;
        // a month's statistics.
        {{"range", "--station", "8443970", "--from", "2025-03-08", "--to", "2025-03-10", "--format", "text", "--mark",
          "5"},
         "range-8443970-2025-03-08-10-mark.txt"},
        {{"range", "--station", "9494935", "--from", "2025-06-20", "--to", "2025-06-21", "--format", "text"},
         "range-9494935-2025-06-20-21.txt"},
        {{"range", "--station", "9447110", "--from", "2024-11-02", "--to", "2024-11-03", "--format", "text"},
         "range-9447110-2024-11-02-03.txt"},
        {{"range", "--station", "8413320", "--from", "2024-11-03", "--to", "2024-11-03 06:00", "--format", "text",
          "--clock", "12"},
         "range-8413320-2024-11-03-clock12.txt"},
        {{"range", "--station", "9759394", "--station", "8443970", "--from", "2025-03-07", "--to", "2025-03-07",
          "--format", "text"},
         "range-two-stations-2025-03-07.txt"},
        {{"range", "--station", "9759394", "--station", "8443970", "--from", "2025-03-07", "--to", "2025-03-07",
          "--events", "--mark", "1"},
         "range-two-stations-2025-03-07-mark.csv"},
        {{"stats", "--station", "8443970", "--from", "2025-03-01", "--to", "2025-03-31"}, "stats-8443970-2025-03.txt"},
    };
    // A run that fails ends the test, because its output would say nothing about the format. A
    // mere difference in the text is recorded and the loop goes on, so one pass shows all the
    // stored files that no longer match.
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        ASSERT_EQ(r.status, 0) << c.file << "\n" << r.err;
        EXPECT_EQ(r.out, read(fs::path(EBBON_CLI_TEST_DATA) / c.file)) << c.file;
    }
    // The stored days are the module's heights at the step: 05:00 of the
    // second day is its minute 300.
    const Json doc = Json::parse(read(fs::path(EBBON_CLI_TEST_DATA) / "range-2024-03-01-03.json"));
    // This reads the stored file, not a new run. It ties the stored bytes to Forecast, so
    // replacing the stored outputs with whatever the program now prints is not enough to pass if
    // the heights are wrong.
    ASSERT_EQ(doc["days"].size(), 3u);
    Forecast forecast(builtin_station());
    EXPECT_EQ(doc["days"][1]["heights"][5].get<float>(), forecast.day({2024, 3, 2}).heights[300]);
}

// Checks that the printed template can stand in for the built-in station. Printing the template's
// own station must give the same text again, and a day predicted from it at one-minute steps must
// match the built-in station's day.
TEST_F(Command, StationTemplateIsAStationFileWithTheSameInputs) {
    const Outcome tmpl = run({"station"});
    ASSERT_EQ(tmpl.status, 0) << tmpl.err;
    EXPECT_NE(tmpl.out.find("phase = \"local\""), std::string::npos);
    // The text stops after the amplitude, so this line pins the spelling and alignment of the M2
    // entry and its amplitude but not its phase lag.
    EXPECT_NE(tmpl.out.find("M2      = [21.9456, "), std::string::npos) << tmpl.out;
    write("template.toml", tmpl.out);
    EXPECT_EQ(run({"station", "template.toml"}).out, tmpl.out);
    // Neither run names a zone, so both use the station's own. The equality therefore covers the
    // zone written to the file as well as the name, the position and the constants.
    EXPECT_EQ(run({"day", "--date", "2024-03-01", "--format", "json", "--step", "1", "--station", "template.toml"}).out,
              run({"day", "--date", "2024-03-01", "--format", "json", "--step", "1"}).out);
    EXPECT_NE(tmpl.out.find("zone = \"Pacific/Guam\"\n"), std::string::npos) << tmpl.out;
}

// As JSON the station is the module's inputs themselves: every float reads
// back to the built-in station's own.
TEST_F(Command, StationJsonHoldsTheModuleInputs) {
    const Outcome r = run({"station", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json doc = Json::parse(r.out);
    const Station& st = builtin_station();
    EXPECT_EQ(doc["name"], "Apra Harbor, Guam");
    EXPECT_EQ(doc["id"], "");
    EXPECT_EQ(doc["units"], "cm");
    // Position and level are compared by member name against the built-in station, with float
    // equality, so rounding in the printed text would show.
    const std::pair<const char*, float> fields[] = {{"lat_deg", st.lat_deg},
                                                    {"lat_min", st.lat_min},
                                                    {"lon_deg", st.lon_deg},
                                                    {"lon_min", st.lon_min},
                                                    {"mean_level", st.mean_level}};
    for (const auto& [name, want] : fields) EXPECT_EQ(doc[name].get<float>(), want) << name;
    ASSERT_EQ(doc["amplitudes"].size(), 60u);
    ASSERT_EQ(doc["phase_lags"].size(), 60u);
    // The three arrays are parallel: index i is the same constituent in the symbols, the
    // amplitudes and the phase lags. Checking the symbol at each index guards the order, without
    // which a host would give the module the right numbers in the wrong places.
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        EXPECT_EQ(doc["constituents"][i], constituents()[i].symbol) << i;
        EXPECT_EQ(doc["amplitudes"][i].get<float>(), st.amplitude[i]) << i;
        EXPECT_EQ(doc["phase_lags"][i].get<float>(), st.phase_lag[i]) << i;
    }
    // The station file form is asked for as `text`; `toml` is not a value the option takes, so it
    // ends as a usage error with status 2.
    EXPECT_EQ(run({"station", "--format", "toml"}).status, 2);
}

// Checks the picture by pieces of its text: the title with the station and the dates, and the
// closing tag, which shows that the file was written to its end. `--days 2` from 1 March gives a
// title ending on 2 March, since the first day counts.
TEST_F(Command, PlotWritesAnSvgFile) {
    const Outcome r = run({"plot", "--date", "2024-03-01", "--days", "2", "--output", "tide.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string svg = read(path("tide.svg"));
    EXPECT_NE(svg.find("Apra Harbor, Guam \u2014 2024-03-01 to 2024-03-02"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // Any span of local time: its days cut where it starts and ends.
    const Outcome span = run(
        {"plot", "--from", "2024-03-01T12:00", "--to", "2024-03-03 06:00", "--output", "span.svg"});
    ASSERT_EQ(span.status, 0) << span.err;
    const std::string cut = read(path("span.svg"));
    EXPECT_NE(cut.find("Apra Harbor, Guam \u2014 2024-03-01 to 2024-03-03"), std::string::npos);
    // The span starts at 12:00 and ends at 06:00. The angle brackets in the search text make it
    // match a whole text element ending in that time, not a time inside a longer label.
    EXPECT_NE(cut.find(">12:00</text>"), std::string::npos);
    EXPECT_NE(cut.find(">06:00</text>"), std::string::npos);
    // From 1 March to 2 April, both included, is 31 + 2 = 33 days, more than a plot takes, so the
    // request is refused as a usage error.
    EXPECT_EQ(run({"plot", "--from", "2024-03-01", "--to", "2024-04-02", "--output", "long.svg"}).status, 2);
    // --from and --to name the span and so does --date; giving both is refused rather than letting
    // one win.
    EXPECT_EQ(
        run({"plot", "--from", "2024-03-01", "--to", "2024-03-02", "--date", "2024-03-01", "--output", "x.svg"}).status,
        2);
}

TEST_F(Command, FaultsExitWithOneLineOnStderrAndNothingOnStdout) {
    write("bad.toml",
          "name = \"x\"\nlatitude = 1\nlongitude = 2\nmean_level = 0\nunits = \"cm\"\n"
          "phase = \"local\"\n[constituents]\nQQ7 = [1, 2]\n");
    // Stands for an earlier plot. One of the cases below aims a failing plot at it, and the check
    // after the loop wants its content unchanged.
    write("old.svg", "old picture");
    // The status separates two kinds of fault: 2 for a command line that makes no sense, 1 for a
    // file that cannot be read, used or written. `says` is a part of the message, enough to show
    // that it names the culprit.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{}, 2, "a command is required"},
        {{"tomorrow"}, 2, "'tomorrow' is not a command"},
        {{"day", "range"}, 2, "not expected: range"},  // one command at a time
        {{"day", "--bogus"}, 2, "--bogus"},
        {{"day", "--date", "2024-02-30"}, 2, "2024-02-30"},
        {{"day", "--date", "2024-13-01"}, 2, "2024-13-01"},
        {{"day", "--date", "1 March"}, 2, "1 March"},
        {{"day", "--date", ""}, 2, "--date: ''"},
        {{"day", "--date", "2100-03-01"}, 2, "1901 to 2099"},
        {{"day", "--step", "0"}, 2, "--step"},
        {{"day", "--format", "xml"}, 2, "xml"},
        {{"range", "--to", "2024-03-01"}, 2, "--from"},
        {{"range", "--from", "2024-03-02", "--to", "2024-03-01"}, 2, "does not come after --from"},
        {{"range", "--from", "2024-03-01T06:00", "--to", "2024-03-01 06:00"}, 2, "does not come after --from"},
        {{"range", "--from", "2024-03-01T24:00", "--to", "2024-03-02"}, 2, "--from: '2024-03-01T24:00' is not"},
        {{"range", "--station", "8443970", "--from", "2025-11-02 01:30", "--to", "2025-11-03"},
         2,
         "--from: 2025-11-02 01:30 in America/New_York happens twice, the clock going back "
         "(2025-11-02T01:30:00-04:00 and 2025-11-02T01:30:00-05:00); give --fold earlier or --fold later"},
        {{"stats", "--station", "8443970", "--from", "2025-03-01", "--to", "2025-03-09T02:30"},
         2,
         "--to: 2025-03-09 02:30 in America/New_York does not happen, the clock jumping over it; give --fold"},
        {{"range", "--from", "2024-03-01", "--to", "2024-03-02", "--fold", "both"}, 2, "--fold"},
        {{"range", "--from", "2024-03-01", "--to", "2024-03-02", "--clock", "1"}, 2, "--clock"},
        {{"range", "--from", "2024-03-01", "--to", "2024-03-02", "--mark", "high"}, 2, "--mark"},
        {{"stats", "--from", "2024-03-01", "--to", "2024-03-02", "--format", "csv"}, 2, "csv"},
        {{"plot", "--date", "2024-03-01"}, 2, "--output"},
        {{"plot", "--days", "0", "--output", "x.svg"}, 2, "--days"},
        {{"day", "--station", "absent.toml"}, 1, "absent.toml: cannot read"},
        {{"day", "--station", "."}, 1, ".: cannot read"},
        {{"day", "--station", "bad.toml"}, 1, "bad.toml:8: unknown constituent 'QQ7'"},
        {{"station", "bad.toml"}, 1, "bad.toml:8:"},
        {{"plot", "--station", "bad.toml", "--output", "old.svg"}, 1, "bad.toml:8:"},
        {{"plot", "--output", "no/such/dir/x.svg"}, 1, "no/such/dir/x.svg"},
    };
    for (const Case& c : cases) {
        const std::string what = fmt::format("ebbon {}", fmt::join(c.args, " "));
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << what;
        // Exactly one line end means exactly one message: no usage text after it and no second
        // complaint from a later stage.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
    }
    EXPECT_EQ(read(path("old.svg")), "old picture");
    // Lists what is left in the directory. The names are sorted because directory_iterator gives
    // them in no fixed order. Anything beyond the two files written above would be a trace of a
    // failed command, such as an x.svg or a temporary file.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bad.toml", "old.svg"}));
}

TEST_F(Command, HelpAndVersionGoToStdout) {
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with start position 0 can match only at the beginning, so this tests that the output
    // starts with the program's name.
    EXPECT_EQ(version.out.rfind("ebbon ", 0), 0u) << version.out;
    // Help that was asked for is a result, not a fault, so it has status 0, goes to standard
    // output and leaves standard error alone.
    for (const std::string& sub : {"day", "range", "plot", "station"}) {
        const Outcome help = run({sub, "--help"});
        EXPECT_EQ(help.status, 0) << sub;
        EXPECT_NE(help.out.find(sub), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "") << sub;
    }
    EXPECT_NE(run({"day", "--help"}).out.find("--step"), std::string::npos);
}

// A standard output that takes nothing (/dev/full): every command, help and
// version too, says so in one line and exits 1.
TEST_F(Command, AFullStandardOutputIsAnErrorOfEveryCommand) {
    // The cases take different ways to standard output: help and version text, a day, a range, a
    // plot sent to `-` and a station file. A failed write must be noticed on all of them.
    const std::vector<std::string> cases[] = {
        {"--help"},
        {"--version"},
        {"day", "--help"},
        {"day", "--date", "2024-03-01"},
        {"range", "--from", "2024-03-01", "--to", "2024-03-02"},
        {"plot", "--date", "2024-03-01", "--output", "-"},
        {"station"},
    };
    for (const std::vector<std::string>& args : cases) {
        const std::string what = fmt::format("ebbon {} >/dev/full", fmt::join(args, " "));
        // A write to /dev/full fails with "No space left on device". Output may sit in a buffer
        // until the program ends, so the program must also check the last flush; otherwise short
        // output such as the version would be lost with status 0.
        const Outcome r = run(args, "", "/dev/full");
        EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\n" << r.err;
        EXPECT_NE(r.err.find("standard output"), std::string::npos) << what << ": " << r.err;
        EXPECT_NE(r.err.find("No space left on device\n"), std::string::npos) << what << ": " << r.err;
    }
}

TEST_F(Command, StationsOfAHarmonicsFileAreListedAndFoundByIdOrName) {
    const std::string file = path("fixture.tcd").string();
    // Writes a small harmonics file with made-up stations. The rest of the test depends on its
    // ids: T100 and T101 share the beginning of their names, T200 is an offset station, T400 has
    // large constituents the module lacks, and TC1 is a current station.
    testing_fixture::write_fixture(file);
    const Outcome list = run({"stations", "alpha", "--harmonics", file});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(squeezed(list.out).find(
                  "T100 reference 40.5000 -70.2500 America/New_York ft - TEST public domain Alpha Harbor, Testland\n"),
              std::string::npos)
        << list.out;
    // The heading and two rows: "alpha" fits both Alpha Harbor and Alpha Harbor East, letter case
    // aside.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3);  // heading and two stations
    // EBBON_HARMONICS names the file when --harmonics does not.
    const Json near = Json::parse(
        run({"stations", "--near", "41,-71", "--limit", "2", "--format", "json"}, "EBBON_HARMONICS='" + file + "'")
            .out);
    // The limit is applied after sorting by distance, so the two entries are the nearest two. T400
    // lies exactly at the point asked for and comes first, with distance 0.
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0]["id"], "T400");
    EXPECT_EQ(near[0]["distance_km"].get<float>(), 0.0f);
    EXPECT_EQ(near[1]["kind"], "offset");

    // The id is given in lower case and still finds T100. The date lies in 2024, the one year in
    // the fixture's tables, so the file's own method applies and no note is printed.
    const Outcome day = run(
        {"day", "--harmonics", file, "--station", "t100", "--date", "2024-03-10", "--format", "json", "--step", "1"});
    ASSERT_EQ(day.status, 0) << day.err;
    EXPECT_EQ(day.err, "");
    const Json doc = Json::parse(day.out);
    EXPECT_EQ(doc["station"]["name"], "Alpha Harbor, Testland");
    EXPECT_EQ(doc["station"]["datum"], "Mean Lower Low Water");
    EXPECT_EQ(doc["station"]["units"], "ft");
    EXPECT_EQ(doc["heights_method"], "harmonics-file");
    // The whole name picks one station although it is also the beginning of a neighbour's kind of
    // name; the part "Alpha" alone is refused as ambiguous further down.
    const Outcome text = run(
        {"day", "--harmonics", file, "--station", "Alpha Harbor, Testland", "--date", "2024-03-10"});
    EXPECT_NE(text.out.find("datum       Mean Lower Low Water\n"), std::string::npos) << text.out;

    // The printed station (the module's inputs) reproduces the day of the
    // module's method bit for bit.
    const Outcome printed = run({"station", "T100", "--harmonics", file});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The printed file must say in its comments what it cannot carry: the constituent left out
    // with its amplitude, the share of the total that makes up, and the constituent that takes the
    // place of another.
    for (const char* part :
         {"# Station T100, reference station: Alpha Harbor, Testland", "Mean Lower Low Water",
          "left out:\n#   S6 0.1 ft\n", "# 2.99 % of the summed amplitudes.", "2MK3 stands in for MO3"})
        EXPECT_NE(printed.out.find(part), std::string::npos) << part << " not in:\n" << printed.out;
    // Used twice more: as the station file whose day is compared below, and near the end as an
    // example of a file that is no harmonics file.
    write("t100.toml", printed.out);
    // --method module is needed for a fair comparison. The default for this station is the file's
    // method, which also sums the constituents that the station file leaves out, so its heights
    // would differ.
    const Outcome by_module = run({"day", "--harmonics", file, "--station", "t100", "--date", "2024-03-10", "--format",
                                   "json", "--step", "1", "--method", "module"});
    EXPECT_EQ(Json::parse(by_module.out)["heights_method"], "harmonic");
    // The same, but for the source and licence, which a station file does not name.
    Json from_file = Json::parse(
        run({"day", "--station", "t100.toml", "--date", "2024-03-10", "--format", "json", "--step", "1"}).out);
    Json from_harmonics = Json::parse(by_module.out);
    // The fixture's records name their id context TEST, not NOAA's NOS.
    EXPECT_EQ(from_harmonics["station"]["source"], "TEST");
    // These members depend on where the station came from. With them removed on this side, and the
    // id on the other, the documents must be equal as a whole: zone, datum, extremes, sun events
    // and the heights of every minute.
    for (const char* key : {"id", "source", "license", "commercial_use"}) from_harmonics["station"].erase(key);
    // A station file has no id.
    EXPECT_EQ(from_file["station"]["id"], "");
    from_file["station"].erase("id");
    EXPECT_EQ(from_file, from_harmonics);
    const Json metres = Json::parse(run({"day", "--harmonics", file, "--station", "T100", "--units", "m", "--date",
                                         "2024-03-10", "--format", "json"})
                                        .out);
    // 3.5 ft * 0.3048 = 1.0668 m. The product is taken in double and rounded to float once at the
    // end, and the program's conversion must give that same float.
    EXPECT_EQ(metres["station"]["mean_level"].get<float>(), static_cast<float>(3.5 * 0.3048));

    // An offset station, from the file and from a station file naming its reference.
    const Outcome creek = run({"day", "--harmonics", file, "--station", "beta", "--date", "2024-03-10", "--format",
                               "json", "--method", "module"});
    ASSERT_EQ(creek.status, 0) << creek.err;
    const Json c = Json::parse(creek.out);
    EXPECT_EQ(c["heights_method"], "interpolated");
    EXPECT_EQ(c["station"]["reference"]["station"], "T100");
    // An offset station has no mean level of its own; it is given as null so that a reader cannot
    // take it for zero.
    EXPECT_TRUE(c["station"]["mean_level"].is_null());
    const Outcome creek_station = run({"station", "T200", "--harmonics", file});
    EXPECT_NE(creek_station.out.find("reference = \"T100\""), std::string::npos) << creek_station.out;
    // The file names its reference by id and does not contain the constants, so the run that uses
    // creek.toml further down has to be given --harmonics again.
    write("creek.toml", creek_station.out);
    // As JSON a reference station carries its id; an offset station has no module inputs of its own.
    EXPECT_EQ(Json::parse(run({"station", "T100", "--harmonics", file, "--format", "json"}).out)["id"], "T100");
    const Outcome creek_json = run({"station", "T200", "--harmonics", file, "--format", "json"});
    // Status 2, since the fault lies in asking for this format: the same station prints well as a
    // station file. The message names the reference station to ask for instead.
    EXPECT_EQ(creek_json.status, 2);
    EXPECT_NE(creek_json.err.find("is an offset station, predicted from Alpha Harbor, Testland"), std::string::npos)
        << creek_json.err;
    Json creek_from_harmonics = c;
    for (const char* key : {"id", "source", "license", "commercial_use"}) creek_from_harmonics["station"].erase(key);
    Json creek_from_file = Json::parse(
        run({"day", "--harmonics", file, "--station", "creek.toml", "--date", "2024-03-10", "--format", "json"}).out);
    creek_from_file["station"].erase("id");
    // The run from the file names no method, while the one from the harmonics file asked for the
    // module's. They agree once the members about origin are gone, so for this station the
    // interpolated day is the same either way.
    EXPECT_EQ(creek_from_file, creek_from_harmonics);
    const Outcome csv = run(
        {"day", "--harmonics", file, "--station", "T200", "--date", "2024-03-10", "--format", "csv"});
    // For CSV the word that heights are interpolated is looked for on standard error, where it
    // does not mix with the rows.
    EXPECT_NE(csv.err.find("interpolated"), std::string::npos) << csv.err;
    const Outcome plot = run(
        {"plot", "--harmonics", file, "--station", "T200", "--date", "2024-03-10", "--output", "c.svg"});
    ASSERT_EQ(plot.status, 0) << plot.err;
    const std::string svg = read(path("c.svg"));
    // The plot carries the same warning in the picture itself, and its axis names both the unit
    // and the datum, so the picture can be read on its own.
    EXPECT_NE(svg.find("; heights interpolated between high and low waters</text>"), std::string::npos);
    EXPECT_NE(svg.find(">height (ft above Mean Lower Low Water)</text>"), std::string::npos);

    // A station whose left-out constituents carry more than 5 % of the
    // amplitude: the module's method leaves them out; the file's method
    // sums them.
    const Outcome whole = run({"day", "--harmonics", file, "--station", "T400", "--date", "2024-03-10"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // No warning here: the default method sums all of T400's constituents. The same station with
    // --method module, below, must name the ones left out.
    EXPECT_EQ(whole.err, "");
    // The fixture's yearly tables hold 2024 alone: other years are the
    // module's method, with a note.
    const Outcome later = run({"day", "--harmonics", file, "--station", "T100", "--date", "2025-03-10"});
    ASSERT_EQ(later.status, 0) << later.err;
    // The whole message is compared, so it must name the years covered and appear once, not once
    // per day predicted.
    EXPECT_EQ(later.err,
              "ebbon: note: the harmonics file's yearly tables cover 2024 to 2024; the days outside them are "
              "predicted by the module's method\n");
    const Outcome warned = run(
        {"day", "--harmonics", file, "--station", "T400", "--date", "2024-03-10", "--method", "module"});
    ASSERT_EQ(warned.status, 0) << warned.err;
    EXPECT_EQ(warned.err,
              "ebbon: warning: 37.5 % of Epsilon Bay, Testland's summed amplitudes are in constituents "
              "the module does not have, left out: S6 M8 KJ2\n");

    // A name that fits several stations is a usage error, status 2, because the user can choose; a
    // name that fits none is status 1. Units that do not go with the kind of station, a length for
    // a current or a speed for a tide, are usage errors too.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } faults[] = {
        {{"day", "--harmonics", file, "--station", "Alpha"},
         2,
         "'Alpha' fits 2 stations; give an id or the whole name:\n"
         "  T100        reference Alpha Harbor, Testland\n"
         "  T101        reference Alpha Harbor East, Testland\n"},
        {{"day", "--harmonics", file, "--station", "Zeta"},
         1,
         "no station file 'Zeta', and no station of the harmonics files"},
        {{"day", "--harmonics", file, "--station", "TC1", "--date", "2025-01-15"},
         1,
         "the harmonics file's yearly tables cover 2024 to 2024; currents are predicted only within them"},
        {{"day", "--harmonics", file, "--station", "TC1", "--units", "ft"}, 2, "is a current station"},
        {{"day", "--harmonics", file, "--station", "T100", "--units", "knots"}, 2, "is a tide station"},
        {{"day", "--harmonics", "t100.toml", "--station", "T100"}, 1, "t100.toml: not a harmonics file"},
        {{"stations", "--near", "91,0", "--harmonics", file}, 2, "--near: '91,0'"},
        {{"day", "--units", "yards"}, 2, "yards"},
    };
    // Lines on standard error are not counted here, because the message for an ambiguous name
    // lists its candidates on lines of their own.
    for (const auto& f : faults) {
        const Outcome r = run(f.args);
        const std::string what = fmt::format("ebbon {}", fmt::join(f.args, " "));
        EXPECT_EQ(r.status, f.status) << what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_NE(r.err.find(f.says), std::string::npos) << what << ": " << r.err;
    }
}

// Cut and crafted copies of the installed harmonics file: exit 1 with a
// message naming what is wrong, for listing and for predicting alike;
// never an abort or a signal.
TEST_F(Command, CutAndCraftedHarmonicsFilesExit1WithAMessage) {
    // A missing harmonics file makes this test fail, not skip: the damaged copies are made from
    // the bytes of the first installed file.
    const auto paths = harmonics_paths("");
    ASSERT_FALSE(paths.empty()) << "no /usr/share/xtide/harmonics-*.tcd: install xtide-data";
    for (const auto& bad : testing_fixture::bad_harmonics_files(read(paths.front()))) {
        // The copies take turns under one name, so the messages all speak of bad.tcd. The label in
        // the failure texts tells which damage was being tried.
        write("bad.tcd", bad.bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"stations", "--harmonics", "bad.tcd"},
              std::vector<std::string>{"day", "--station", "9447130", "--date", "2024-03-10"}}) {
            // The two commands get the file by different ways, the listing by option and the day
            // by environment variable, so both ways of naming a file must lead to the same
            // message.
            const Outcome r = run(args, args[0] == "day" ? "EBBON_HARMONICS=bad.tcd" : "");
            EXPECT_EQ(r.status, 1) << bad.label << ": " << args[0] << "\n" << r.err;
            EXPECT_EQ(r.out, "") << bad.label;
            EXPECT_NE(r.err.find(bad.says), std::string::npos)
                << bad.label << ": got '" << r.err << "', want a part '" << bad.says << "'";
        }
    }
    const Outcome missing = run({"stations", "--harmonics", "missing.tcd"});
    EXPECT_EQ(missing.status, 1);
    // The message ends in the system's own reason, which tells a file that is not there from the
    // damaged ones above.
    EXPECT_EQ(missing.err, "ebbon: missing.tcd: cannot read the harmonics file: No such file or directory\n");
}

// The installed harmonics file (Debian xtide-data), as the README shows it.
TEST_F(Command, NoaaStationsOfTheInstalledFileByIdAndName) {
    const Outcome list = run({"stations", "seattle"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(
        squeezed(list.out).find("9447130 reference 47.6026 -122.3393 America/Los_Angeles ft US NOAA public domain "
                                "Seattle, Puget Sound, Washington"),
        std::string::npos)
        << list.out;
    // The mean level is above the station's datum, Mean Lower Low Water. The value 6.64 ft turns
    // up again in the test of the tide database, where it is the difference between two datums.
    const Json day = Json::parse(run({"day", "--station", "9447130", "--date", "2024-03-10", "--format", "json"}).out);
    EXPECT_EQ(day["station"]["datum"], "Mean Lower Low Water");
    EXPECT_EQ(day["station"]["mean_level"].get<float>(), 6.64f);
    const Outcome plot = run({"plot", "--station", "Apra Harbor", "--date", "2024-03-01", "--output", "apra.svg"});
    ASSERT_EQ(plot.status, 0) << plot.err;
    EXPECT_NE(read(path("apra.svg")).find("Apra Harbor, Guam"), std::string::npos);
    const Outcome tequesta = run({"day", "--station", "TEC3789", "--date", "2025-06-21", "--format", "json"});
    ASSERT_EQ(tequesta.status, 0) << tequesta.err;
    // This station is an offset one, so the installed file, like the fixture, must lead to
    // interpolated heights.
    EXPECT_EQ(Json::parse(tequesta.out)["heights_method"], "interpolated");
}

// The moon at Seattle on the day of a full moon (22:27 UTC): the text's
// lines, and in JSON the day's moon events in time order and its phase;
// `range --events` lists the same events.
TEST_F(Command, DayShowsTheMoonsEvents) {
    const Outcome text = run({"day", "--station", "9447130", "--date", "2025-01-13"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The line ends on both sides make each text match a whole line. The full moon at 22:27 UTC is
    // 14:27 on Seattle's winter clock, eight hours behind.
    for (const char* line : {"\nmoonrise    16:20:28\n", "\nmoonset     08:19:19\n",
                             "\nmoon        full moon at 14:27:03, 99.8 % lit at 12:00\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << " in\n" << text.out;
    const Json day = Json::parse(run({"day", "--station", "9447130", "--date", "2025-01-13", "--format", "json"}).out);
    // dump() compares the text itself, so the order of members and the printed digits count as
    // well. The events are in order of time, moonset before moonrise, whereas the text form names
    // moonrise first.
    EXPECT_EQ(day["moon_events"].dump(),
              "[{\"kind\":\"moonset\",\"time\":\"08:19:19\",\"at\":\"2025-01-13T08:19:19-08:00\"},"
              "{\"kind\":\"full\",\"time\":\"14:27:03\",\"at\":\"2025-01-13T14:27:03-08:00\"},"
              "{\"kind\":\"moonrise\",\"time\":\"16:20:28\",\"at\":\"2025-01-13T16:20:28-08:00\"}]");
    // The lit part is a fraction here, 0.9982, which the text form above rounds to 99.8 %.
    EXPECT_EQ(day["moon"].dump(), "{\"phase\":\"full\",\"illuminated\":0.9982,\"all_day\":null}");
    const Json range = Json::parse(run({"range", "--station", "9447130", "--from", "2025-01-13", "--to", "2025-01-13",
                                        "--events", "--format", "json"})
                                       .out);
    std::vector<std::string> moon;
    // Tides and the sun's events are filtered out and whatever else appears is kept, so an event
    // of an unexpected kind would make the comparison fail instead of passing unseen.
    for (const Json& e : range["events"])
        if (e["event"] != "high" && e["event"] != "low" && e["event"] != "sunrise" && e["event"] != "sunset")
            moon.push_back(e["event"].get<std::string>() + " " + e["at"].get<std::string>());
    EXPECT_EQ(moon, (std::vector<std::string>{"moonset 2025-01-13T08:19:19-08:00", "full 2025-01-13T14:27:03-08:00",
                                              "moonrise 2025-01-13T16:20:28-08:00"}));
}

// The installed tide database beside the harmonics file: one catalogue,
// stations by the database's ids, its datums, and the source and licence
// of every station's constants.
TEST_F(Command, TheWorldsStationsOfTheInstalledDatabase) {
    if (tide_database_path("").empty())
        GTEST_SKIP() << "the tide database is not installed (scripts/install-tide-database.sh)";
    // The station is known by the database's id, which contains a source prefix. The listing, the
    // day, the country filter and the datum checks below all use this one gauge.
    const std::string aberdeen = "ticon/aberdeen-abe-gbr-bodc";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> out;  // parts of stdout, runs of spaces squeezed
        std::string err;               // a part of stderr
    } cases[] = {
        // Aberdeen, Washington once (the file's record with the database's
        // country), and the British gauge.
        {{"stations", "aberdeen"},
         {"\n9441187 reference 46.9683 -123.8530 America/Los_Angeles ft US NOAA public domain Aberdeen, Grays",
          "\n" + aberdeen + " reference 57.1440 -2.0802 Europe/London m GB TICON-4 cc-by-4.0 Aberdeen\n"},
         ""},
        {{"day", "--station", aberdeen, "--date", "2025-03-30"},
         {"\ndate 2025-03-30 zone Europe/London GMT +00:00, from 02:00 BST +01:00 (23:00 hours)\n",
          "\ndatum LAT\nsource TICON-4, licence cc-by-4.0\n", "\n 00:00 GMT", "\n 02:00 BST"},
         ""},
        // A station under a non-commercial licence says so where it is used.
        {{"stations", "arun platform"}, {" cc-by-nc-4.0* Arun Platform\n", "\n* not for commercial use"}, ""},
        {{"day", "--station", "ticon/arunplatformtg-aru-gbr-cmems", "--date", "2025-03-30", "--format", "csv"},
         {"# ticon/arunplatformtg-aru-gbr-cmems Arun Platform: TICON-4, licence cc-by-nc-4.0 (not for commercial "
          "use)\ntime,utc_offset,height,units\n"},
         "are licensed cc-by-nc-4.0: not for commercial use"},
        {{"stations", "--country", "GB", "--limit", "2"}, {"\n" + aberdeen + " reference "}, ""},
    };
    // Rows are compared with runs of spaces squeezed, since long database ids widen the id column
    // for all the rows of a listing.
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        const std::string what = fmt::format("ebbon {}", fmt::join(c.args, " "));
        ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
        for (const std::string& part : c.out)
            EXPECT_NE(squeezed(r.out).find(part), std::string::npos) << what << ":\n" << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << ":\n" << r.err;
    }
    // The database's id of a NOAA station the file holds is the file's record.
    const Json noaa = Json::parse(
        run({"day", "--station", "noaa/9447130", "--date", "2025-01-15", "--format", "json", "--datum", "MSL"}).out);
    // The prefixed id leads to the harmonics file's own record, so the file's method is used. A
    // datum taken from the database does not change which constants predict the day.
    EXPECT_EQ(noaa["heights_method"], "harmonics-file");
    EXPECT_EQ(noaa["station"]["datum"], "MSL");
    EXPECT_EQ(noaa["station"]["license"], "public domain");
    // Above MSL: the file's mean level above MLLW less the database's MSL - MLLW.
    EXPECT_NEAR(noaa["station"]["mean_level"].get<float>(), 0.0f, 0.001f);
    const Json mllw = Json::parse(run({"day", "--station", "9447130", "--date", "2025-01-15", "--format", "json"}).out);
    // A change of datum moves all heights by one constant and no time, so the first extreme is the
    // same event in both runs. Its two heights differ by the mean level above Mean Lower Low
    // Water, 6.64 ft.
    EXPECT_NEAR(mllw["extremes"][0]["height"].get<float>() - noaa["extremes"][0]["height"].get<float>(), 6.64f, 0.001f);
    // A datum the station lacks, and a range of the table, are refused with
    // the datums it has.
    for (const char* datum : {"XYZ", "GT"}) {
        // The refusal is status 1 and lists what can be asked for, so the user need not look the
        // datums up elsewhere.
        const Outcome bad = run({"day", "--station", aberdeen, "--date", "2025-03-30", "--datum", datum});
        EXPECT_EQ(bad.status, 1) << datum;
        EXPECT_NE(bad.err.find(" has HAT, MHHW, MHW, MSL, MTL, MLW, MLLW, LAT"), std::string::npos) << bad.err;
    }
    // A file station the database lacks has its own datum only.
    const Outcome own = run({"day", "--station", "8417087", "--date", "2025-03-30", "--datum", "MSL"});
    EXPECT_NE(own.err.find("has no datum MSL; it has MLLW"), std::string::npos) << own.err;
    // Hourly heights of another predictor on the same constants and datums
    // (peer-heights.jsonl: six gauges in six countries, two days), within
    // 2 % of the day's range RMS (measured 0.33 % to 1.52 %; a wrong phase
    // convention, datum or time zone is tens of per cent).
    std::ifstream peer(fs::path(EBBON_CLI_TEST_DATA) / "peer-heights.jsonl");
    int days = 0;
    // Each line of the file is one gauge on one day with its datum and hourly heights. `days` goes
    // up once per line read, for the count at the end.
    for (std::string line; std::getline(peer, line); ++days) {
        const Json want = Json::parse(line);
        const std::string id = want["station"], date = want["date"];
        // UTC avoids days of 23 or 25 hours, and a step of 60 gives the same instants as the
        // peer's list, so the heights can be paired by index.
        const Json got = Json::parse(
            run({"day", "--station", id, "--date", date, "--zone", "UTC", "--step", "60", "--format", "json"}).out);
        EXPECT_EQ(got["station"]["datum"], want["datum"]) << id;
        const std::vector<float> h = got["heights"], p = want["heights"];
        // Must hold before the loop below, which uses one index for both lists.
        ASSERT_EQ(h.size(), p.size()) << id;
        const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
        double sum = 0;
        for (std::size_t i = 0; i < h.size(); ++i) sum += (double(h[i]) - p[i]) * (double(h[i]) - p[i]);
        const double rms = std::sqrt(sum / double(h.size()));
        // The limit grows with the tide: a gauge with a range of 4 m that day may differ by an RMS
        // of 0.08 m, one with 0.5 m by 0.01 m. A fixed limit would be loose for the small tides or
        // strict for the large.
        EXPECT_LT(rms, 0.02 * (*hi - *lo)) << id << " " << date << ": RMS " << rms << " m, range " << *hi - *lo;
    }
    // Six gauges on two days each. The count also catches a peer file that is missing or cut
    // short, for which the loop would run too few times, or not at all, and report nothing.
    EXPECT_EQ(days, 12);
    // A database that is not one is refused, naming it.
    write("bad.tcdb", "not a database");
    const Outcome corrupt = run({"stations", "aberdeen", "--stations-db", path("bad.tcdb").string()});
    EXPECT_EQ(corrupt.status, 1);
    EXPECT_NE(corrupt.err.find("bad.tcdb: not a valid tide database"), std::string::npos) << corrupt.err;
}

// The catalogue of the installed file: an id that names a reference record
// and its offset record, names in UTF-8 and without accents, and the
// kinds of a list (the README's nearest stations are tide stations).
TEST_F(Command, TheInstalledCatalogueByKeyNameAndKind) {
    const std::string trident = "Trident Bay, Akun Island, Aleutian Islands, Alaska";
    // Unlike the table of the previous test, `err` is here the whole of standard error. A note
    // must appear word for word where one is due, and nothing may appear where none is.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> out;  // parts of stdout
        std::string err;
    } cases[] = {
        {{"station", "9462721"},
         {"# Station 9462721, reference station: " + trident + "\n"},
         "ebbon: note: '9462721' also fits the offset station 9462721/sub (" + trident +
             " (sub)); the reference station is used, give 9462721/sub for the other\n"},
        {{"station", "9462721/sub"}, {"# Station 9462721, offset station: " + trident + " (sub)\n"}, ""},
        {{"station", trident + " (sub)"}, {"offset station: " + trident + " (sub)\n"}, ""},
        {{"stations", "9462721"}, {"\n9462721 reference ", "\n9462721/sub offset "}, ""},
        {{"station",
          "Mayag\xc3\xbc"
          "ez, Puerto Rico"},
         {"# Station 9759394, reference station: Mayag\xc3\xbc"
          "ez"},
         ""},
        {{"station", "mayaguez, puerto rico"},
         {"# Station 9759394, reference station: Mayag\xc3\xbc"
          "ez"},
         ""},
        {{"stations", "Derniere"}, {"\n8762888 reference", "East Isle Derni\xc3\xa8re, Lake Pelto, Louisiana\n"}, ""},
        {{"stations", "--near", "47.6,-122.3", "--limit", "6"},
         {"\n9447130 reference", "\n9446025 offset",
          "\nticon/duwamish_river_at_golf_course_at_tukwila_wa-12113390-usa-usgs reference"},
         ""},
        {{"stations", "--near", "47.6,-122.3", "--limit", "1", "--kind", "current"}, {"\nPUG1506_1 current"}, ""},
    };
    // The cases cover an id shared by two records, the /sub form that picks the offset one, names
    // typed with and without accents, and lists ordered by distance with and without a kind.
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        const std::string what = fmt::format("ebbon {}", fmt::join(c.args, " "));
        ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
        for (const std::string& part : c.out)
            EXPECT_NE(squeezed(r.out).find(part), std::string::npos) << what << ":\n" << r.out;
        EXPECT_EQ(r.err, c.err) << what;
    }
    // With --near and no --kind, currents are left out, though one lies close by: the case above
    // finds PUG1506_1 from this same point when currents are asked for.
    const Outcome near = run({"stations", "--near", "47.6,-122.3", "--limit", "5"});
    EXPECT_EQ(near.out.find("current"), std::string::npos) << near.out;
    // A name beyond ASCII makes a station file that reads back (TOML is UTF-8).
    write("mayaguez.toml", run({"station", "9759394"}).out);
    const Outcome back = run({"day", "--station", "mayaguez.toml", "--date", "2025-01-01"});
    ASSERT_EQ(back.status, 0) << back.err;
    // The first line of the day is the station's name. The literal is broken after \xbc because a
    // hex escape takes all the hex digits that follow it, and the `e` of "ez" would be read as
    // one.
    EXPECT_EQ(back.out.substr(0, back.out.find('\n')),
              "Mayag\xc3\xbc"
              "ez, Puerto Rico");
}

// The index of the installed file kept in the cache directory: written by
// the first run, used by the next, and the same bytes out as reading the
// file whole (EBBON_CACHE=off); a cache directory that cannot be made, or
// none, is no fault and says nothing.
TEST_F(Command, TheHarmonicsIndexGivesTheSameDaysAsTheFile) {
    const std::vector<std::string> day = {"day", "--station", "9447130", "--date", "2025-01-15", "--format", "json"};
    // The reference run, with the cache turned off. The runs in the loop must print exactly these
    // bytes however the index came about.
    const Outcome whole = run(day, "EBBON_CACHE=off");
    ASSERT_EQ(whole.status, 0) << whole.err;
    // A plain file where a cache directory is expected: no directory can be made beneath it,
    // whatever rights the user has, so this case also works when the tests run as root.
    write("a-file", "not a directory");
    const std::string cache = path("cache").string();
    // The first directory is listed twice on purpose: the first run finds no index and the second
    // finds the one just written. Then come a place where none can be made and an environment that
    // names no place at all.
    for (const std::string env :
         {"XDG_CACHE_HOME=" + cache, "XDG_CACHE_HOME=" + cache, "XDG_CACHE_HOME=" + path("a-file").string(),
          std::string("env -u HOME -u XDG_CACHE_HOME")}) {
        const Outcome r = run(day, env);
        EXPECT_EQ(r.status, 0) << env;
        EXPECT_EQ(r.err, "") << env;
        EXPECT_EQ(r.out, whole.out) << env;
    }
    // Adds 1 for each file ending in .index. One in total shows both that the index was written
    // and that the second run reused it instead of adding another. A missing directory makes the
    // iterator throw, which fails the test.
    std::size_t indexes = 0;
    for (const auto& entry : fs::directory_iterator(path("cache") / "ebbon"))
        indexes += entry.path().extension() == ".index";
    EXPECT_EQ(indexes, 1u);
}

// Local time: a station's own zone by default, a 25-hour day when the
// clocks go back, every time with its offset.
TEST_F(Command, DaysAreInTheStationsOwnZoneAcrossClockChanges) {
    // Takes the first words by value and returns them with the station and date added, so the
    // text, JSON and CSV runs ask for the same day.
    auto with = [](std::vector<std::string> a, std::initializer_list<std::string> more) {
        a.insert(a.end(), more);
        return a;
    };
    const Outcome text = run(with({"day"}, {"--station", "8413320", "--date", "2024-11-03"}));
    ASSERT_EQ(text.status, 0) << text.err;
    // The clocks go back in the night, so 01:00 appears under both EDT and EST. High water at
    // 00:22 still has the old abbreviation, low water at 05:20 and sunrise the new one.
    for (const char* part :
         {"date        2024-11-03  zone America/New_York EDT -04:00, from 01:00 EST -05:00 (25:00 hours)\n",
          "  00:22 EDT     10.13 ft  high\n", "  05:20 EST      1.43 ft  low\n", "  01:00 EDT", "  01:00 EST",
          "sunrise     06:13:08 EST\n"})
        EXPECT_NE(text.out.find(part), std::string::npos) << part << " not in:\n" << text.out;

    const Json doc = Json::parse(
        run(with({"day", "--format", "json"}, {"--station", "8413320", "--date", "2024-11-03"})).out);
    EXPECT_EQ(doc["zone"], "America/New_York");
    EXPECT_EQ(doc["start"], "2024-11-03T00:00:00-04:00");
    // 25 hours of 60 minutes are 1500. The hourly list follows elapsed time and not the clock
    // face, so it has 25 entries, two of them at 01:00.
    EXPECT_EQ(doc["minutes"], 1500);
    EXPECT_EQ(doc["heights"].size(), 25u);
    EXPECT_EQ(doc["extremes"][1]["at"], "2024-11-03T05:20:00-05:00");
    EXPECT_EQ(doc["sun_events"][0]["at"], "2024-11-03T06:13:08-05:00");

    const Outcome csv = run(with({"day", "--format", "csv"}, {"--station", "8413320", "--date", "2024-11-03"}));
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 27);  // source, heading and 25 hours
    // The rows of the repeated hour differ in the offset column alone, which is what lets a reader
    // put them in order.
    EXPECT_NE(csv.out.find("\n01:00,-04:00,"), std::string::npos);
    EXPECT_NE(csv.out.find("\n01:00,-05:00,"), std::string::npos);

    // Spring forward: 23 hours; the same instants in UTC give the same heights.
    const Json spring = Json::parse(
        run({"day", "--station", "8413320", "--date", "2024-03-10", "--format", "json", "--step", "1"}).out);
    // 23 hours of 60 minutes are 1380: at a step of 1 the skipped hour has no entries, and none
    // are filled in for it.
    EXPECT_EQ(spring["heights"].size(), 1380u);
    const Json utc = Json::parse(
        run({"day", "--station", "8413320", "--date", "2024-03-10", "--format", "json", "--step", "1", "--zone", "UTC"})
            .out);
    EXPECT_EQ(spring["heights"][0], utc["heights"][300]);  // 00:00 EST is 05:00 UTC

    // Events across the change, every time in one form with its offset.
    const Outcome events = run(
        {"range", "--station", "8413320", "--from", "2024-11-02", "--to", "2024-11-04", "--events"});
    ASSERT_EQ(events.status, 0) << events.err;
    // The first line is a comment with the station, source and licence; the column names come
    // after it, as the next search shows.
    EXPECT_EQ(events.out.substr(0, events.out.find('\n')),
              "# 8413320 Bar Harbor, Frenchman Bay, Maine: NOAA, licence public domain");
    EXPECT_NE(events.out.find("\ndate,time,utc_offset,event,height,units\n"), std::string::npos);
    EXPECT_NE(events.out.find("2024-11-03,00:22:00,-04:00,high,"), std::string::npos) << events.out;
    // A sunrise has no height, so the height and the unit are left empty while the commas stay,
    // and the row keeps the same number of columns as a high water.
    EXPECT_NE(events.out.find("2024-11-03,06:13:08,-05:00,sunrise,,\n"), std::string::npos) << events.out;

    // The built-in station keeps Guam's clocks; --zone gives any other.
    const Outcome guam = run({"day", "--date", "2024-03-01"});
    EXPECT_NE(guam.out.find("zone Pacific/Guam ChST +10:00\n"), std::string::npos) << guam.out;
    EXPECT_NE(run({"day", "--date", "2024-03-01", "--zone", "UTC"}).out.find("zone UTC +00:00\n"), std::string::npos);
    const Outcome bad = run({"day", "--zone", "Mars/Olympus"});
    // A zone mistyped on the command line is a usage error, status 2. The same fault inside a
    // station file is status 1 with the line number, as the next test shows.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("zone 'Mars/Olympus' is not a time zone name"), std::string::npos) << bad.err;
}

TEST_F(Command, PolarDayAndNightAreSaid) {
    // At 70.4 degrees north the sun stays up through 21 June and down through 21 December, so
    // neither day has a sunrise or a sunset to print.
    write("prudhoe.toml",
          "name = \"Prudhoe Bay\"\nlatitude = 70.4\nlongitude = -148.5\nmean_level = 0\n"
          "units = \"m\"\nzone = \"America/Anchorage\"\nphase = \"local\"\n[constituents]\nM2 = [1, 0]\n");
    const Outcome june = run({"day", "--station", "prudhoe.toml", "--date", "2024-06-21"});
    ASSERT_EQ(june.status, 0) << june.err;
    EXPECT_NE(june.out.find("sunrise     none (sun up all day)\nsunset      none (sun up all day)\n"),
              std::string::npos)
        << june.out;
    const Json december = Json::parse(
        run({"day", "--station", "prudhoe.toml", "--date", "2024-12-21", "--format", "json"}).out);
    // JSON says which of the two cases it is in `sun`, because a null sunrise alone would fit a
    // day of light as well as a day of darkness.
    EXPECT_EQ(december["sun"], "down");
    EXPECT_TRUE(december["sunrise"].is_null());
    write("bad-zone.toml",
          "name = \"x\"\nlatitude = 1\nlongitude = 1\nmean_level = 0\nunits = \"m\"\nzone = \"Mars\"\n"
          "phase = \"local\"\n[constituents]\n");
    const Outcome bad = run({"day", "--station", "bad-zone.toml"});
    EXPECT_EQ(bad.status, 1);
    // The zone is the sixth line of the file written above, and the message must point to it.
    EXPECT_NE(bad.err.find("bad-zone.toml:6: zone 'Mars'"), std::string::npos) << bad.err;
}

// Hostile input: every failure bounded, honest and one line long.
namespace {

const char* const station_head = "latitude = 13.4434\nlongitude = 144.6564\nunits = \"cm\"\nphase = \"local\"\n";

// True when the tests are built with EBBON_SANITIZED. Tests that preload a library to disturb
// reads or writes ask this first and skip what remains; their earlier checks have run by then and
// still count.
bool sanitized() {
#ifdef EBBON_SANITIZED
    return true;
#else
    return false;
#endif
}

}  // namespace

TEST_F(Command, StationFilesAreReadBoundedAndReadErrorsReported) {
    // One byte over the limit, and all of it one TOML comment, so the size is the single thing
    // wrong with it. Nobody writes to the FIFO made next, so a program that opened it and waited
    // for data would never return.
    write("big.toml", std::string(std::size_t(station_file_limit) + 1, '#'));
    ::mkfifo(path("pipe.toml").c_str(), 0600);
    // /dev/zero never ends and the FIFO never starts, so both must be refused by type before any
    // reading. /proc/self/mem passes for a regular file and fails in the read itself, which
    // reaches the system's error message.
    const struct {
        std::string file;
        std::string says;
    } cases[] = {
        {"/dev/zero", "/dev/zero: cannot read: not a regular file"},
        {"pipe.toml", "pipe.toml: cannot read: not a regular file"},
        {"big.toml", "big.toml: cannot read: larger than 1048576 bytes, the limit of a station file"},
        {"/proc/self/mem", "/proc/self/mem: cannot read: Input/output error"},
    };
    for (const auto& c : cases) {
        const Outcome r = run({"day", "--station", c.file});
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.file;
        // The whole of standard error is compared: program name, file, reason, one line end.
        EXPECT_EQ(r.err, "ebbon: " + c.says + "\n") << c.file;
    }
    if (sanitized()) GTEST_SKIP() << "read and write are the sanitizer's own here";
    // A read that fails part-way through the file is an error, not its end.
    write("apra.toml", read(fs::path(EBBON_EXAMPLES) / "apra-harbor.toml"));
    const Outcome cut = run({"day", "--station", "apra.toml"},
                            fmt::format("LD_PRELOAD='{}' EBBON_FAIL_READ_AFTER=600", EBBON_IO_FAULT_SHIM));
    // The part already read could look like a complete, shorter station file. Taking the error for
    // the end of the file would then predict from fewer constituents with no word of it.
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err, "ebbon: apra.toml: cannot read: Input/output error\n");
}

TEST_F(Command, ValuesAreCheckedAsTheModuleGetsThemAndTextIsRefusedOrEscaped) {
    // 1e39 is an ordinary double but beyond the largest float, about 3.4e38, so it would reach the
    // module as infinity; the check has to be made on the float. 1e16 and 2e6 do fit a float and
    // are refused by the limit of 1e6.
    const struct {
        std::string name, body, says;
    } cases[] = {
        {"float overflow", "mean_level = 0\n[constituents]\nM2 = [1e39, 0]\n", "finite number (as a float), not 1e+39"},
        {"phase overflow", "mean_level = 0\n[constituents]\nM2 = [1, -1e39]\n", "M2 phase must be a finite number"},
        {"huge mean level", "mean_level = 1e300\n[constituents]\n", "mean_level must be a finite number (as a float)"},
        {"implausible level", "mean_level = 1e16\n[constituents]\n", "mean_level 1e+16 is not below 1e+06"},
        {"implausible amplitude", "mean_level = 0\n[constituents]\nK1 = [2e6, 0]\n",
         "K1 amplitude 2000000 is not below 1e+06"},
    };
    for (const auto& c : cases) {
        write("bad.toml", std::string("name = \"x\"\n") + station_head + c.body);
        // A plot, so that the values are refused while the station is read, on a command that
        // would otherwise go on to write a file.
        const Outcome r = run({"plot", "--station", "bad.toml", "--output", "x.svg"});
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    }
    // Control characters in a name or the units: refused, shown escaped.
    const struct {
        std::string field, says;
    } texts[] = {
        {"name = \"A\\u0000B\"\nunits = \"cm\"\n", "name 'A\\u0000B' holds a control character"},
        {"name = \"\\u001b[31mred\"\nunits = \"cm\"\n", "name '\\u001B[31mred' holds a control character"},
        {"name = \"x\"\nunits = \"c\\nm\"\n", "units 'c\\nm' holds a control character"},
    };
    for (const auto& t : texts) {
        write("bad.toml", t.field + "latitude = 1\nlongitude = 1\nmean_level = 0\nphase = \"local\"\n[constituents]\n");
        const Outcome r = run({"station", "bad.toml"});
        EXPECT_EQ(r.status, 1) << t.says;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(t.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    }
    // An echoed value is a short excerpt: a million numbers make one line.
    std::string many = "name = \"x\"\n" + std::string(station_head) + "mean_level = 0\n[constituents]\nM2 = [";
    // With the last 1 this makes an array of 1000001 numbers where M2 takes an amplitude and a
    // phase. The message quotes the value, so it has to cut it: fewer than 300 bytes for the whole
    // message.
    for (int i = 0; i < 1000000; ++i) many += "1,";
    write("bad.toml", many + "1]\n");
    const Outcome r = run({"day", "--station", "bad.toml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 300);

    // A zone that is none: shown escaped and cut to an excerpt, from the
    // command line and from a station file alike.
    write("long-zone.toml", "name = \"x\"\n" + std::string(station_head) + "zone = \"" + std::string(200000, 'Z') +
                                "\"\nmean_level = 0\n[constituents]\n");
    // The excerpt is 60 characters followed by three dots, the same for 1000 letters from the
    // command line and for 200000 from a file. The first case mixes an escape, a bell and a line
    // end, all of which must come out as visible text.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } zones[] = {
        {{"day", "--zone", "\x1b[31mred\a\nUTC"}, 2, "zone '\\u001B[31mred\\u0007\\nUTC' is not a time zone name"},
        {{"day", "--zone", std::string(1000, 'Z')}, 2, "zone '" + std::string(60, 'Z') + "...' is not a time zone"},
        {{"day", "--station", "long-zone.toml"},
         1,
         "long-zone.toml:6: zone '" + std::string(60, 'Z') + "...' is not a time zone"},
    };
    for (const auto& z : zones) {
        const Outcome bad = run(z.args);
        EXPECT_EQ(bad.status, z.status) << bad.err.substr(0, 300);
        // The zone of the first case contains a line end. It must be printed as a backslash and an
        // n, or the message would break into two lines.
        EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err.substr(0, 300);
        EXPECT_LT(bad.err.size(), 300u) << bad.err.substr(0, 300);
        EXPECT_NE(bad.err.find(z.says), std::string::npos) << bad.err.substr(0, 300);
        EXPECT_EQ(bad.err.find_first_of("\x1b\a"), std::string::npos) << bad.err.substr(0, 300);
    }
}

TEST_F(Command, StationOutputReadsBackToTheSameStation) {
    // Minutes that round to 60 carry into the degrees; quotes, backslashes
    // and triple quotes in a name survive.
    write("odd.toml",
          "name = '''It's \"odd\" \\ here'''\nlatitude = 13.99999999999\nlongitude = -0.0000000001\n"
          "mean_level = 1\nunits = \"cm\"\nphase = \"local\"\n[constituents]\nM2 = [1, 2]\n");
    const Outcome first = run({"station", "odd.toml"});
    ASSERT_EQ(first.status, 0) << first.err;
    // The minutes are 0.99999999999 * 60 = 59.9999999994, and the nearest float to that is 60.
    // Printed as it stands this would be 13 degrees 60 minutes, so it is carried over to 14
    // degrees 0 minutes.
    EXPECT_NE(first.out.find("latitude = [14, 0]"), std::string::npos) << first.out;
    write("back.toml", first.out);
    const Outcome second = run({"station", "back.toml"});
    ASSERT_EQ(second.status, 0) << second.err << first.out;
    // Printing, reading and printing again must give the same text. That shows that nothing is
    // lost or drifts on the way, for the rounded position and for the name with its quotes and
    // backslash alike.
    EXPECT_EQ(second.out, first.out);
    // Reads the name back through the parser itself, so an escaping mistake that both runs of the
    // program share could not hide behind their equal outputs.
    EXPECT_EQ(parse_station(first.out, "back").name, "It's \"odd\" \\ here");
    // The JSON forms carry the name escaped, to read back the same.
    const Json day = Json::parse(run({"day", "--station", "odd.toml", "--date", "2024-03-01", "--format", "json"}).out);
    EXPECT_EQ(day["station"]["name"], "It's \"odd\" \\ here");
    const Json range = Json::parse(run({"range", "--station", "odd.toml", "--from", "2024-03-01", "--to", "2024-03-01",
                                        "--format", "json", "--events"})
                                       .out);
    EXPECT_EQ(range["station"]["name"], "It's \"odd\" \\ here");
}

TEST_F(Command, OutputFilesKeepWhatTheyAre) {
    const std::vector<std::string> plot = {"plot", "--date", "2024-03-01", "--output"};
    // Adds the target to the common plot arguments; the list is copied on each call, so the
    // targets do not pile up.
    auto with = [&](const std::string& target) {
        std::vector<std::string> a = plot;
        a.push_back(target);
        return a;
    };
    // A symbolic link stays one; the file it names is replaced.
    write("real.svg", "old");
    // The link's target is a relative name, resolved from the directory of the link, which is
    // dir_.
    fs::create_symlink("real.svg", path("link.svg"));
    ASSERT_EQ(run(with("link.svg")).status, 0);
    // Renaming a finished file onto the link's own name would turn the link into a plain file and
    // leave real.svg old. The program has to follow the link first.
    EXPECT_TRUE(fs::is_symlink(path("link.svg")));
    EXPECT_NE(read(path("real.svg")).find("</svg>"), std::string::npos);
    // A hard link still shares the file; a private file stays private.
    write("shared.svg", "old");
    fs::create_hard_link(path("shared.svg"), path("other-name.svg"));
    fs::permissions(path("shared.svg"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(run(with("shared.svg")).status, 0);
    // Both names must show the new picture. Replacing the file by a rename would give shared.svg a
    // new inode and leave the old text under other-name.svg.
    EXPECT_EQ(read(path("other-name.svg")), read(path("shared.svg")));
    // Read and write for the owner alone, as set before the run: the output must not take the
    // wider permissions a newly made file would usually get.
    EXPECT_EQ(fs::status(path("shared.svg")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    write("private.svg", "old");
    fs::permissions(path("private.svg"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(run(with("private.svg")).status, 0);
    // This file has no second name, unlike shared.svg, so it may be written in a different way;
    // its permissions have to survive that way as well.
    EXPECT_EQ(fs::status(path("private.svg")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A stale temporary file of an earlier run is no obstacle.
    write(fmt::format("fresh.svg.tmp{}", ::getpid()), "stale");
    EXPECT_EQ(run(with("fresh.svg")).status, 0);
    // A device is written as it is; "-" is standard output.
    ASSERT_EQ(run(with("/dev/null")).status, 0);
    // A device must be opened and written in place. Had the program put a new file in its stead,
    // /dev/null would no longer be a character device.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    const Outcome out = run(with("-"));
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find("</svg>"), std::string::npos);
    if (sanitized()) GTEST_SKIP() << "read and write are the sanitizer's own here";
    // SIGTERM in the middle of the write: the temporary file goes, the
    // target stays as it was.
    write("kept.svg", "old picture");
    const Outcome killed = run(with("kept.svg"),
                               fmt::format("LD_PRELOAD='{}' EBBON_TERM_WRITE_AFTER=100", EBBON_IO_FAULT_SHIM));
    // No exact status is asked for, since a program ended by a signal reaches run() as 128 plus
    // the signal's number or as -1, depending on the shell.
    EXPECT_NE(killed.status, 0);
    EXPECT_EQ(read(path("kept.svg")), "old picture");
    // The search is for any name containing "kept.svg.", with the dot at its end. The target
    // itself does not match, while a temporary file named after it with a suffix does.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("kept.svg."), std::string::npos) << e.path();
}

TEST_F(Command, ArgumentHolesAndCutStreamsAreUsageOrDataErrors) {
    // The option of `day` and the plain argument of `station` must lead to the same message,
    // worded for --station in both cases.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"day", "--station", ""}, std::vector<std::string>{"station", ""}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("--station: give a station file"), std::string::npos) << r.err;
    }
    if (sanitized()) GTEST_SKIP() << "read and write are the sanitizer's own here";
    // A clock in 2100: "today" is outside the years, said as such.
    const std::string year_2100 =
        "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME='2100-06-01 00:00:00'";
    // `day` and `plot` fall back to today's date when none is given. The years allowed end in
    // 2099, so with the clock set to 2100 the fault is in the default and the message has to point
    // to --date.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"day"}, std::vector<std::string>{"plot", "--output", "x.svg"}}) {
        const Outcome r = run(args, year_2100);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("today, 2100-06-01 in Pacific/Guam, lies outside the years 1901 to 2099; give --date"),
                  std::string::npos)
            << r.err;
    }
    // A write that fails in the middle of a range names the day, and the
    // exit status says the output is not whole.
    const Outcome cut = run({"range", "--from", "2024-03-01", "--to", "2024-03-05"},
                            fmt::format("LD_PRELOAD='{}' EBBON_FAIL_WRITE_AFTER=1800", EBBON_IO_FAULT_SHIM));
    EXPECT_EQ(cut.status, 1);
    // The days are written as they are computed, so the first ones are already out when the write
    // fails. Naming the day, 3 March, tells the user how far the output can have got.
    EXPECT_EQ(cut.err, "ebbon: 2024-03-03: cannot write to standard output: No space left on device\n");
}

// A time the clock shows twice is either instant with --fold; one it skips
// is the jump's; the span starts there, to the minute.
TEST_F(Command, RangesStartAndEndAtLocalTimesOnClockChangeDays) {
    // Clocks in New York go back at 02:00 on 2 November and forward at 02:00 on 9 March. From the
    // earlier 01:30 (05:30 UTC) to 03:00 (08:00 UTC) is 150 minutes, from the later one (06:30
    // UTC) 90. A start at the skipped 02:30 moves to 03:00, leaving 60 minutes to 04:00; an end
    // there falls at the jump, 45 minutes after 01:15.
    const struct {
        const char* from;
        const char* to;
        const char* fold;
        const char* start;
        int minutes;
    } cases[] = {
        {"2025-11-02 01:30", "2025-11-02 03:00", "earlier", "2025-11-02T01:30:00-04:00", 150},
        {"2025-11-02 01:30", "2025-11-02 03:00", "later", "2025-11-02T01:30:00-05:00", 90},
        {"2025-03-09 02:30", "2025-03-09T04:00", "later", "2025-03-09T03:00:00-04:00", 60},
        {"2025-03-09T01:15", "2025-03-09 02:30", "earlier", "2025-03-09T01:15:00-05:00", 45},
    };
    for (const auto& c : cases) {
        const Outcome r = run({"range", "--station", "8443970", "--from", c.from, "--to", c.to, "--fold", c.fold,
                               "--format", "json", "--step", "1"});
        ASSERT_EQ(r.status, 0) << c.from << " " << r.err;
        const Json doc = Json::parse(r.out);
        ASSERT_EQ(doc["days"].size(), 1u) << c.from;
        EXPECT_EQ(doc["days"][0]["start"], c.start) << c.from;
        EXPECT_EQ(doc["days"][0]["minutes"], c.minutes) << c.from;
        // One height per minute of the span, so the end itself is not listed: 150 minutes give the
        // entries 0 to 149.
        EXPECT_EQ(doc["days"][0]["heights"].size(), std::size_t(c.minutes)) << c.from;
    }
}

// The statistics of a fortnight against a hand computation from the
// listed events and heights of the same span.
TEST_F(Command, StatsAreThoseOfTheListedEvents) {
    // Three kinds of station: one whose clocks change within the span, on 9 March, one in a zone
    // without summer time, and an offset station. The span also starts at 06:00, so the first day
    // is a partial one.
    for (const char* key : {"8443970", "9759394", "9447110"}) {
        const std::vector<std::string> span = {"--station", key, "--from", "2025-03-01T06:00", "--to", "2025-03-14"};
        std::vector<std::string> args = {"stats", "--format", "json"};
        args.insert(args.end(), span.begin(), span.end());
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The means at a double's precision.
        const nlohmann::json stats = nlohmann::json::parse(r.out);
        // The same span is asked for twice more, once for its events and once for its heights at
        // every minute. The statistics are worked out again from these two lists.
        args = {"range", "--format", "json", "--events"};
        args.insert(args.end(), span.begin(), span.end());
        const Json events = Json::parse(run(args).out);
        args = {"range", "--format", "json", "--step", "1"};
        args.insert(args.end(), span.begin(), span.end());
        const Json days = Json::parse(run(args).out);

        // Times as UTC seconds, from the events' ISO 8601 with the offset.
        const auto utc = [](const std::string& iso) {
            // Zeroed first because strptime sets just the fields its format names, and timegm
            // reads more than those.
            std::tm tm{};
            strptime(iso.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
            // In "2025-03-01T06:00:00-05:00" the time takes characters 0 to 18, the sign is at 19,
            // the hours at 20 and the minutes at 23. The offset comes to -300 minutes, and taking
            // it away from 06:00 gives 11:00 UTC.
            const int sign = iso[19] == '-' ? -1 : 1;
            const int offset = sign * (std::stoi(iso.substr(20, 2)) * 60 + std::stoi(iso.substr(23, 2)));
            return std::int64_t(timegm(&tm)) - offset * 60;
        };
        const std::int64_t from = utc(stats["from"]), to = utc(stats["to"]);
        // --to's date is included whole.
        EXPECT_EQ(std::string(stats["from"]).substr(0, 19), "2025-03-01T06:00:00") << key;
        EXPECT_EQ(std::string(stats["to"]).substr(0, 19), "2025-03-15T00:00:00") << key;
        int highs = 0, lows = 0, sunrises = 0;
        double hw = 0, lw = 0, top = -1e9, bottom = 1e9;
        std::string top_at, bottom_at;
        // Forty slots are ample: the span is under 14 days. The start values lie far outside any
        // tide, so the first high or low water of a slot replaces them.
        std::vector<double> hh(40, -1e9), ll(40, 1e9);
        for (const Json& e : events["events"]) {
            const std::string kind = e["event"];
            if (kind == "sunrise") ++sunrises;
            if (kind != "high" && kind != "low") continue;
            // Read as a float, the form the program printed, and then widened. Widening changes
            // nothing, so the sums start from the same values the program had.
            const double h = e["height"].get<float>();
            // 89428 seconds are 24 h 50 min 28 s. The slots are counted from the start of the span
            // and not from midnight, so an event 100000 seconds after the start falls in slot 1.
            const std::size_t tidal_day = std::size_t((utc(e["at"]) - from) / 89428);
            if (kind == "high") {
                ++highs, hw += h;
                // The strict comparison keeps the earliest of equal highest waters, and the lowest
                // waters below are treated the same. The time is compared later, so the program
                // has to settle ties in this way too.
                if (h > top) top = h, top_at = e["at"];
                hh[tidal_day] = std::max(hh[tidal_day], h);
            } else {
                ++lows, lw += h;
                if (h < bottom) bottom = h, bottom_at = e["at"];
                ll[tidal_day] = std::min(ll[tidal_day], h);
            }
        }
        // The division drops the incomplete tidal day at the end, which may lack its higher high
        // or lower low water. A span of 1188000 seconds, 13 days and 18 hours, holds 13 whole ones
        // with 25436 seconds left over. Its events still count in the plain means of high and low
        // water.
        const int whole = int((to - from) / 89428);
        double hh_sum = 0, ll_sum = 0;
        for (int k = 0; k < whole; ++k) hh_sum += hh[std::size_t(k)], ll_sum += ll[std::size_t(k)];
        double sum = 0;
        long minutes = 0;
        for (const Json& d : days["days"])
            for (const Json& h : d["heights"]) sum += h.get<float>(), ++minutes;
        // The tolerance is relative for large values and absolute near zero, since 1 is added to
        // the size of the wanted value. It leaves room for sums taken in another order, but not
        // for a mean kept as a float.
        const auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-9 * (1 + std::fabs(want)); };
        EXPECT_EQ(stats["counts"]["high"], highs) << key;
        EXPECT_EQ(stats["counts"]["low"], lows) << key;
        EXPECT_EQ(stats["counts"]["sunrise"], sunrises) << key;
        EXPECT_EQ(stats["highest"]["at"], top_at) << key;
        // `top` came from a float, so turning it back loses nothing and exact equality is fair.
        EXPECT_EQ(stats["highest"]["height"].get<float>(), float(top)) << key;
        EXPECT_EQ(stats["lowest"]["at"], bottom_at) << key;
        EXPECT_EQ(stats["lowest"]["height"].get<float>(), float(bottom)) << key;
        EXPECT_EQ(stats["minutes"], minutes) << key;
        EXPECT_EQ(stats["tidal_days"], whole) << key;
        // The mean range is the difference of the two means, not the mean of the single rises and
        // falls. The last two means divide by whole tidal days, the high and low water means by
        // their own counts.
        const std::pair<const char*, double> means[] = {{"mean_level", sum / double(minutes)},
                                                        {"mean_high_water", hw / highs},
                                                        {"mean_low_water", lw / lows},
                                                        {"mean_range", hw / highs - lw / lows},
                                                        {"mean_higher_high_water", hh_sum / whole},
                                                        {"mean_lower_low_water", ll_sum / whole}};
        for (const auto& [name, want] : means)
            EXPECT_TRUE(near(stats[name].get<double>(), want))
                << fmt::format("{} {}: got {:.17g}, want {:.17g}", key, name, stats[name].get<double>(), want);
    }
}

// Several stations in one JSON document: an array of each one's.
TEST_F(Command, SeveralStationsAreOneDocument) {
    for (const char* command : {"range", "stats"}) {
        const Outcome r = run({command, "--station", "8443970", "--station", "9759394", "--from", "2025-03-07", "--to",
                               "2025-03-08", "--format", "json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Json doc = Json::parse(r.out);
        // The order is that of the options on the command line, which is how a reader matches the
        // entries to the request.
        ASSERT_EQ(doc["stations"].size(), 2u) << command;
        EXPECT_EQ(doc["stations"][0]["station"]["id"], "8443970");
        EXPECT_EQ(doc["stations"][1]["station"]["id"], "9759394");
        EXPECT_EQ(doc["stations"][1]["station"]["name"], "Mayag\u00fcez, Puerto Rico");
        EXPECT_EQ(doc["stations"][1]["zone"], "America/Puerto_Rico");
        EXPECT_EQ(doc["stations"][0]["station"]["kind"], "reference");
        // Each alone is as it is in the document.
        const Json alone = Json::parse(
            run({command, "--station", "9759394", "--from", "2025-03-07", "--to", "2025-03-08", "--format", "json"})
                .out);
        // The object in the array must equal the document of a run for that station alone, so a
        // program that reads one form can read the other with the same code.
        EXPECT_EQ(doc["stations"][1], alone) << command;
    }
}

// Current stations of the installed file: the day's flood, ebb and slack
// with directions on the station's clock, the same events in JSON and CSV,
// other units, and the plot with its zero line and directions.
TEST_F(Command, CurrentStationsOfTheInstalledFile) {
    const Outcome day = run({"day", "--station", "ACT4996_1", "--date", "2025-01-15"});
    ASSERT_EQ(day.status, 0) << day.err;
    // Ebb is negative and flood positive in the speeds, with the direction in words beside them. A
    // slack has no direction of its own and says instead which stream begins.
    for (const char* part : {"zone America/New_York EST -05:00", "current flood 25° true, ebb 190° true",
                             "00:04:34 -1.10 knots max ebb, 190° true", "03:43:36 0.00 knots slack, flood begins",
                             "18:05:33 1.05 knots max flood, 25° true"})
        EXPECT_NE(squeezed(day.out).find(part), std::string::npos) << part << "\n" << day.out;

    const Json hell_gate = Json::parse(
        run({"day", "--station", "ACT3401_1", "--date", "2025-01-15", "--format", "json", "--units", "m/s"}).out);
    EXPECT_EQ(hell_gate["units"], "m/s");
    // The constants of this station are in knots squared, yet the speeds come out in the unit
    // asked for. The member keeps the constants' unit apart from the output's.
    EXPECT_EQ(hell_gate["current"]["harmonic_units"], "knots^2");
    const Json& first = hell_gate["events"][0];
    EXPECT_EQ(first["kind"], "max_ebb");
    EXPECT_EQ(first["at"], "2025-01-15T01:32:17-05:00");
    EXPECT_EQ(first["direction"], 230);
    // A knot is 1852 metres in 3600 seconds, so -4.73 knots are about -2.433 m/s. The sign stays
    // negative for the ebb, and the tolerance allows for the wanted value being given to two
    // decimals.
    EXPECT_NEAR(first["speed"].get<double>(), -4.73 * 1852 / 3600, 0.005);
    EXPECT_EQ(hell_gate["speeds"].size(), 24u);

    const Outcome offset = run({"range", "--station", "PCT2676_1", "--from", "2025-01-15", "--to", "2025-01-16",
                                "--events", "--format", "csv"});
    ASSERT_EQ(offset.status, 0) << offset.err;
    // The first row is a slack: speed zero and an empty direction with its comma kept. The last
    // text stops at -2.9, so the further digits of the speed are left open.
    EXPECT_NE(offset.out.find("date,time,utc_offset,event,speed_knots,direction\n"
                              "2025-01-15,02:37:01,-09:00,ebb_begins,0.0000,\n"
                              "2025-01-15,06:08:14,-09:00,max_ebb,-2.9"),
              std::string::npos)
        << offset.out;

    const Outcome plot = run({"plot", "--station", "ACT4996_1", "--date", "2025-01-15", "--output", "act.svg"});
    ASSERT_EQ(plot.status, 0) << plot.err;
    const std::string svg = read(path("act.svg"));
    for (const char* part :
         {"flood 25° true above the line, ebb 190° true below", "max flood 18:05", "slack 03:43", "speed (knots)"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
    // A reference current station as a station file, read back; an offset one refused.
    const Outcome written = run({"station", "ACT4996_1"});
    ASSERT_EQ(written.status, 0) << written.err;
    // A file for a current has to say what kind it is, so that its constants are read as speeds
    // and not as heights. The day predicted from it below must show the same flood and ebb
    // directions.
    EXPECT_NE(written.out.find("kind = \"current\""), std::string::npos) << written.out;
    write("act.toml", written.out);
    const Outcome again = run({"day", "--station", "act.toml", "--date", "2025-01-15"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(squeezed(again.out).find("current flood 25° true, ebb 190° true"), std::string::npos) << again.out;
    const Outcome offset_file = run({"station", "PCT2676_1"});
    // Status 1, while an offset tide station does print as a file, as creek.toml does above. The
    // station file format can name a reference for a tide, but has no way to describe an offset
    // current.
    EXPECT_EQ(offset_file.status, 1);
    EXPECT_NE(offset_file.err.find("is an offset current station"), std::string::npos) << offset_file.err;
}
