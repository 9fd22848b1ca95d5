#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "plot.hpp"

using namespace ebbon_cli;
namespace fs = std::filesystem;

namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A made-up day in UTC+9: a sine of 2 m around 1.5 m with its high at
// 06:00, and the sun events given in minutes (negative: none; the sun is
// then up or down all day by the latitude).
Day made_up_day(CivilDate date, float sunrise, float sunset, double latitude = 35) {
    Day d;
    d.date = date;
    d.zone = "+09:00";
    d.span = Zone::parse("+09:00").day(date);
    d.heights.resize(EBBON_MINUTES);
    for (int m = 0; m < EBBON_MINUTES; ++m)
        d.heights[m] = 1.5f + 2.0f * static_cast<float>(std::sin((m / 1440.0) * 2 * 3.141592653589793));
    d.extremes = {{360, TideKind::high, 3.5f}, {1080, TideKind::low, -0.5f}};
    if (sunrise >= 0) d.sun.push_back({d.span.start * 60 + std::lround(sunrise * 60), SunKind::sunrise});
    if (sunset >= 0) d.sun.push_back({d.span.start * 60 + std::lround(sunset * 60), SunKind::sunset});
    std::sort(d.sun.begin(), d.sun.end(), [](const SunEvent& a, const SunEvent& b) { return a.at < b.at; });
    if (d.sun.empty()) d.sun_all_day = sun_all_day(latitude, date);
    return d;
}

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Plot, ShowsTheCurveTheGridTheNightsAndTheLabelledExtremes) {
    Station st;
    st.name = "Bay <&> \"Quay\"";
    st.units = "m";
    const std::string svg = plot_svg(st, {made_up_day({2024, 3, 1}, 337.5f, 1050.0f)});
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find("Bay &lt;&amp;&gt; &quot;Quay&quot; \u2014 2024-03-01"), std::string::npos);
    for (const char* part : {"high 06:00", "3.5 m", "low 18:00", "-0.5 m", "height (m)", "21:00"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
    // Nine grid lines for the hours 0, 3, ..., 24; ticks at round heights.
    EXPECT_EQ(count(svg, "<line x1=\""), 9u + 6u);
    for (const char* tick : {">-1<", ">0<", ">1<", ">2<", ">3<", ">4<"})
        EXPECT_NE(svg.find(tick), std::string::npos) << tick;
    // Night before sunrise and after sunset.
    EXPECT_EQ(count(svg, "<rect x="), 2u + 1u);
    EXPECT_EQ(count(svg, "<circle"), 2u);
    // Self-contained: nothing to run or to fetch.
    for (const char* banned : {"<script", "href", "url(", "@import", "<image", "@font-face"})
        EXPECT_EQ(svg.find(banned), std::string::npos) << banned;
    EXPECT_EQ(count(svg, "<g"), count(svg, "</g>"));
}

TEST(Plot, NightsRunAcrossMidnightAndPolarNightsAreShadedWhole) {
    Station st;
    st.name = "x";
    st.units = "cm";
    // Two days with sun events: night from the start to the first sunrise,
    // from the first sunset to the second sunrise, from the second sunset on.
    const std::string two = plot_svg(st, {made_up_day({2024, 3, 1}, 300, 1100), made_up_day({2024, 3, 2}, 301, 1101)});
    EXPECT_EQ(count(two, "<rect x="), 3u + 1u);
    // No sunrise or sunset at all: midnight sun in the summer, polar night
    // in the winter of the station's hemisphere.
    EXPECT_EQ(count(plot_svg(st, {made_up_day({2024, 6, 21}, -1440, -1440, 78)}), "<rect x="), 0u + 1u);
    EXPECT_EQ(count(plot_svg(st, {made_up_day({2024, 12, 21}, -1440, -1440, 78)}), "<rect x="), 1u + 1u);
    EXPECT_EQ(count(plot_svg(st, {made_up_day({2024, 6, 21}, -1440, -1440, -78)}), "<rect x="), 1u + 1u);
    // A sunset without a sunrise: night after it only.
    const std::string set_only = plot_svg(st, {made_up_day({2024, 6, 21}, -1440, 1300, -78)});
    EXPECT_EQ(count(set_only, "<rect x="), 1u + 1u);
}

TEST(Plot, OutputReplacesTheFileWholeOrLeavesItAlone) {
    const fs::path dir = fs::temp_directory_path() / fs::path("ebbon-plot-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "day.svg";
    write_file_replacing(file.string(), "first");
    write_file_replacing(file.string(), "second");
    EXPECT_EQ(read(file), "second");
    // A directory in the way: the rename fails, and the temporary file goes.
    fs::create_directories(dir / "taken.svg");
    EXPECT_THROW(write_file_replacing((dir / "taken.svg").string(), "third"), std::runtime_error);
    EXPECT_THROW(write_file_replacing((dir / "no" / "such.svg").string(), "fourth"), std::runtime_error);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 2u);  // day.svg and taken.svg
    EXPECT_EQ(read(file), "second");
    fs::remove_all(dir);
}
