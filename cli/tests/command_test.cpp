// The built program, run as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "forecast.hpp"
#include "report.hpp"
#include "station.hpp"

using namespace ebbon_cli;
namespace fs = std::filesystem;

namespace {

// Numbers read as floats, the way the program wrote them.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

struct Outcome {
    int status;
    std::string out, err;
};

class Command : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / fmt::format("ebbon-command-test-{}-{}", ::getpid(),
                                                       testing::UnitTest::GetInstance()->random_seed());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // Runs the program with the arguments (each quoted for the shell).
    Outcome run(const std::vector<std::string>& args) const {
        std::string command = fmt::format("cd '{}' && '{}'", dir_.string(), EBBON_CLI_PROGRAM);
        for (const std::string& a : args) command += " '" + a + "'";
        command += " </dev/null >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(path("stdout.txt")), read(path("stderr.txt"))};
        fs::remove(path("stdout.txt"));
        fs::remove(path("stderr.txt"));
        return r;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(Command, DayJsonCarriesTheModuleHeightsUnchanged) {
    const Outcome r = run({"day", "--date", "2024-03-01", "--format", "json", "--step", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json doc = Json::parse(r.out);
    EXPECT_EQ(doc["station"]["name"], "Apra Harbor, Guam");
    EXPECT_EQ(doc["station"]["units"], "cm");
    EXPECT_EQ(doc["station"]["mean_level"].get<float>(), 41.7576f);
    EXPECT_EQ(doc["date"], "2024-03-01");
    EXPECT_EQ(doc["zone"], "+09:00");

    std::array<float, EBBON_MINUTES> direct;
    float sunrise, sunset;
    predict(builtin_station(), {2024, 3, 1}, direct, sunrise, sunset);
    ASSERT_EQ(doc["heights"].size(), std::size_t(EBBON_MINUTES));
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        const float got = doc["heights"][m].get<float>();
        ASSERT_EQ(got, direct[m]) << fmt::format("minute {}: got {:.17g}, want {:.17g}", m, got, direct[m]);
    }
    EXPECT_EQ(doc["sunrise"], *clock_hms(sunrise));
    EXPECT_EQ(doc["sunset"], *clock_hms(sunset));

    Forecast forecast(builtin_station());
    const Day day = forecast.day({2024, 3, 1});
    ASSERT_EQ(doc["extremes"].size(), day.extremes.size());
    for (std::size_t k = 0; k < day.extremes.size(); ++k) {
        EXPECT_EQ(doc["extremes"][k]["time"], clock_hm(day.extremes[k].minute));
        EXPECT_EQ(doc["extremes"][k]["kind"], kind_name(day.extremes[k].kind));
        EXPECT_EQ(doc["extremes"][k]["height"].get<float>(), day.extremes[k].height);
    }

    // The default step lists every hour.
    const Outcome hourly = run({"day", "--date", "2024-03-01", "--format", "json"});
    const Json h = Json::parse(hourly.out);
    ASSERT_EQ(h["heights"].size(), 24u);
    EXPECT_EQ(h["heights"][13].get<float>(), direct[13 * 60]);
}

TEST_F(Command, TextAndCsvListTheSameDay) {
    const Outcome text = run({"day", "--date", "2024-03-01"});
    ASSERT_EQ(text.status, 0) << text.err;
    Forecast forecast(builtin_station());
    const Day day = forecast.day({2024, 3, 1});
    for (const std::string& part : {std::string("Apra Harbor, Guam"), std::string("13°26.604'N  144°39.384'E"),
                                    std::string("2024-03-01  zone UTC+9"), "sunrise     " + *clock_hms(day.sunrise),
                                    "sunset      " + *clock_hms(day.sunset)})
        EXPECT_NE(text.out.find(part), std::string::npos) << part << " not in:\n" << text.out;
    for (const TideEvent& e : day.extremes)
        EXPECT_NE(text.out.find(fmt::format("  {}  {:8.2f} cm  {}\n", clock_hm(e.minute), e.height,
                                            kind_name(e.kind))),
                  std::string::npos)
            << clock_hm(e.minute);
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '|'), 24);

    const Outcome csv = run({"day", "--date", "2024-03-01", "--format", "csv", "--step", "90"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string want = "time,height\n";
    for (int m = 0; m < EBBON_MINUTES; m += 90) want += fmt::format("{},{}\n", clock_hm(m), day.heights[m]);
    EXPECT_EQ(csv.out, want);
}

TEST_F(Command, RangeListsEachDayInTurn) {
    const Outcome events = run({"range", "--from", "2024-02-29", "--to", "2024-03-01", "--events"});
    ASSERT_EQ(events.status, 0) << events.err;
    Forecast forecast(builtin_station());
    std::string want = "date,time,event,height\n";
    for (const CivilDate d : {CivilDate{2024, 2, 29}, CivilDate{2024, 3, 1}})
        for (const Event& e : day_events(forecast.day(d)))
            want += fmt::format("{},{},{},{}\n", format_date(d), e.time, e.name,
                                e.height ? fmt::format("{}", *e.height) : "");
    EXPECT_EQ(events.out, want);
    EXPECT_NE(events.out.find("2024-03-01,09:3"), std::string::npos);  // the morning high

    const Outcome json = run({"range", "--from", "2024-03-01", "--to", "2024-03-03", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json doc = Json::parse(json.out);
    ASSERT_EQ(doc["days"].size(), 3u);
    EXPECT_EQ(doc["days"][2]["date"], "2024-03-03");
    EXPECT_EQ(doc["days"][1]["heights"][5].get<float>(), forecast.day({2024, 3, 2}).heights[300]);
    const Json ev = Json::parse(run({"range", "--from", "2024-03-01", "--to", "2024-03-01", "--format",
                                     "json", "--events"})
                                    .out);
    EXPECT_EQ(ev["zone"], "+09:00");
    ASSERT_EQ(ev["events"].size(), 6u);
    EXPECT_EQ(ev["events"][0]["event"], "low");
    EXPECT_TRUE(ev["events"][1]["height"].is_null());  // sunrise
}

TEST_F(Command, StationTemplateIsAStationFileWithTheSameInputs) {
    const Outcome tmpl = run({"station"});
    ASSERT_EQ(tmpl.status, 0) << tmpl.err;
    EXPECT_NE(tmpl.out.find("phase = \"local\""), std::string::npos);
    EXPECT_NE(tmpl.out.find("M2      = [21.9456, "), std::string::npos) << tmpl.out;
    write("template.toml", tmpl.out);
    EXPECT_EQ(run({"station", "template.toml"}).out, tmpl.out);
    EXPECT_EQ(run({"day", "--date", "2024-03-01", "--format", "json", "--step", "1", "--station", "template.toml"}).out,
              run({"day", "--date", "2024-03-01", "--format", "json", "--step", "1"}).out);
}

TEST_F(Command, PlotWritesAnSvgFile) {
    const Outcome r = run({"plot", "--date", "2024-03-01", "--days", "2", "--output", "tide.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string svg = read(path("tide.svg"));
    EXPECT_NE(svg.find("Apra Harbor, Guam \u2014 2024-03-01 to 2024-03-02"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST_F(Command, FaultsExitWithOneLineOnStderrAndNothingOnStdout) {
    write("bad.toml", "name = \"x\"\nlatitude = 1\nlongitude = 2\nmean_level = 0\nunits = \"cm\"\n"
                      "phase = \"local\"\n[constituents]\nQQ7 = [1, 2]\n");
    write("old.svg", "old picture");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{}, 2, "a command is required"},
        {{"tomorrow"}, 2, "tomorrow"},
        {{"day", "--bogus"}, 2, "--bogus"},
        {{"day", "--date", "2024-02-30"}, 2, "2024-02-30"},
        {{"day", "--date", "2024-13-01"}, 2, "2024-13-01"},
        {{"day", "--date", "1 March"}, 2, "1 March"},
        {{"day", "--date", ""}, 2, "--date: ''"},
        {{"day", "--date", "2100-03-01"}, 2, "1901 to 2099"},
        {{"day", "--step", "0"}, 2, "--step"},
        {{"day", "--format", "xml"}, 2, "xml"},
        {{"range", "--to", "2024-03-01"}, 2, "--from"},
        {{"range", "--from", "2024-03-02", "--to", "2024-03-01"}, 2, "before"},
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
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
    }
    EXPECT_EQ(read(path("old.svg")), "old picture");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bad.toml", "old.svg"}));
}

TEST_F(Command, HelpAndVersionGoToStdout) {
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("ebbon ", 0), 0u) << version.out;
    for (const std::string& sub : {"day", "range", "plot", "station"}) {
        const Outcome help = run({sub, "--help"});
        EXPECT_EQ(help.status, 0) << sub;
        EXPECT_NE(help.out.find(sub), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "") << sub;
    }
    EXPECT_NE(run({"day", "--help"}).out.find("--step"), std::string::npos);
}
