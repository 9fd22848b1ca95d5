#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "ebbon_host/forecast.hpp"
#include "ebbon_host/plot.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/write_file.hpp"
#include "ebbon_host/zone.hpp"

using namespace ebbon_host;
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

namespace {

// The text boxes of an SVG the plot wrote: one line each, its extent from
// the font size and an average glyph of at most 0.6 em (the upright axis
// title turned by 90 degrees).
struct TextBox {
    double x0, y0, x1, y1;
    std::string words;
};

std::string attribute(const std::string& tag, const std::string& name) {
    const auto at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    const auto from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
}

std::vector<TextBox> text_boxes(const std::string& svg) {
    std::vector<TextBox> out;
    for (auto at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const auto close = svg.find('>', at), end = svg.find("</text>", close);
        const std::string tag = svg.substr(at, close - at);
        std::string words = svg.substr(close + 1, end - close - 1);
        std::size_t chars = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == '&') i = words.find(';', i);  // an entity is one glyph
            if ((static_cast<unsigned char>(words[i]) & 0xC0) != 0x80) ++chars;
        }
        const std::string size_text = attribute(tag, "font-size");
        const double size = size_text.empty() ? 12 : std::stod(size_text);
        const double x = std::stod(attribute(tag, "x")), y = std::stod(attribute(tag, "y"));
        const double w = 0.6 * size * double(chars);
        const std::string anchor = attribute(tag, "text-anchor");
        const double x0 = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
        if (!attribute(tag, "transform").empty())
            out.push_back({x - 0.8 * size, y - w / 2, x + 0.25 * size, y + w / 2, words});
        else
            out.push_back({x0, y - 0.8 * size, x0 + w, y + 0.25 * size, words});
    }
    return out;
}

// No two boxes meet and none leaves the picture; the labels of the curve
// (11 px) stay inside the plot area.
void expect_readable(const std::string& svg, const std::string& what) {
    const std::vector<TextBox> boxes = text_boxes(svg);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TextBox& a = boxes[i];
        EXPECT_TRUE(a.x0 >= 0 && a.x1 <= 1000 && a.y0 >= 0 && a.y1 <= 540)
            << what << ": '" << a.words << "' leaves the picture";
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const TextBox& b = boxes[j];
            EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                << what << ": '" << a.words << "' and '" << b.words << "' overlap";
        }
    }
    for (auto at = svg.find("font-size=\"11\""); at != std::string::npos; at = svg.find("font-size=\"11\"", at + 1)) {
        const auto start = svg.rfind("<text ", at), close = svg.find('>', at);
        const TextBox b = text_boxes(svg.substr(start, svg.find("</text>", close) + 7 - start)).front();
        EXPECT_TRUE(b.x0 >= 78 && b.x1 <= 976 && b.y0 >= 64 && b.y1 <= 476)
            << what << ": '" << b.words << "' leaves the plot";
    }
}

}  // namespace

TEST(Plot, LabelsNeitherOverlapNorLeaveThePicture) {
    Forecast forecast(builtin_station(), Zone::parse("Pacific/Guam"));
    for (int days : {1, 3, 7, 8, 31}) {
        std::vector<Day> series;
        for (int k = 0; k < days; ++k) series.push_back(forecast.day(add_days({2024, 3, 1}, k)));
        const std::string svg = plot_svg(builtin_station(), series);
        expect_readable(svg, std::to_string(days) + " days");
        // Up to a week every high and low may be labelled "high 04:12";
        // beyond it each day's highest high and lowest low by time and
        // height alone, and a band above gives each day's sun times.
        EXPECT_EQ(svg.find(">high ") != std::string::npos, days <= 7) << days;
        EXPECT_EQ(svg.find(">sunrise<") != std::string::npos, days > 7) << days;
        if (days > 7) {
            // Clock times "HH:MM" centred: each day's sunrise and sunset in
            // the band, and the labels of at least half its two extremes.
            std::size_t times = 0;
            const std::string anchor = "text-anchor=\"middle\"";
            for (std::size_t at = svg.find(anchor); at != std::string::npos; at = svg.find(anchor, at + 1)) {
                const std::size_t from = svg.find('>', at) + 1;
                const std::string words = svg.substr(from, svg.find('<', from) - from);
                if (words.size() == 5 && words[2] == ':') ++times;
            }
            EXPECT_GE(times, std::size_t(days) * 3) << days;
        }
    }
    // On polar days the subtitle says what the shading is.
    for (const auto& [date, latitude, words] :
         {std::tuple{CivilDate{2024, 6, 21}, 78.0, "midnight sun: the sun does not set, nothing shaded"},
          std::tuple{CivilDate{2024, 12, 21}, 78.0, "polar night: the sun does not rise, shaded throughout"},
          std::tuple{CivilDate{2024, 3, 1}, 35.0, "night shaded from sunset to sunrise"}}) {
        Station polar;
        polar.name = "P";
        polar.units = "m";
        std::vector<Day> series;
        for (int k = 0; k < 10; ++k) {
            const CivilDate d = add_days(date, k);
            series.push_back(latitude > 70 ? made_up_day(d, -1440, -1440, latitude) : made_up_day(d, 300, 1100));
        }
        for (const std::size_t n : {std::size_t(1), series.size()}) {
            const std::string svg = plot_svg(polar, std::vector<Day>(series.begin(), series.begin() + long(n)));
            EXPECT_NE(svg.find(words), std::string::npos) << words << " " << n;
            if (latitude > 70) EXPECT_EQ(svg.find("sunset to sunrise"), std::string::npos) << n;
        }
    }
    // A sunrise at 23:48 and a sunset at 00:10: labels moved in, not cut.
    Station st;
    st.name = "Far North, with a long name that fills a good part of the title of the picture";
    st.units = "m";
    const Day edge = made_up_day({2024, 3, 1}, 1428, 10);
    const std::string svg = plot_svg(st, {edge});
    expect_readable(svg, "sun at the edges");
    EXPECT_NE(svg.find(">sunrise 23:48<"), std::string::npos);
    EXPECT_NE(svg.find(">sunset 00:10<"), std::string::npos);
}

// The moon at Apra Harbor: the full moon of 2024-03-25 (17:00 ChST) as a
// lit disc with its name and time, a first quarter (03-17) as a disc half
// dark; moonrise and moonset with a tick on plots of one or two days only.
TEST(Plot, MarksTheMoonsPhasesAndOnShortPlotsItsRiseAndSet) {
    Forecast forecast(builtin_station(), Zone::parse("Pacific/Guam"));
    const std::string one = plot_svg(builtin_station(), {forecast.day({2024, 3, 25})});
    expect_readable(one, "the full moon's day");
    EXPECT_NE(one.find(">full moon 17:00<"), std::string::npos);
    EXPECT_NE(one.find(">moonset 06:12<"), std::string::npos);
    EXPECT_NE(one.find(">moonrise 18:33<"), std::string::npos);
    EXPECT_EQ(count(one, "stroke=\"#7a6f45\"/>"), 2u);  // a tick each
    EXPECT_EQ(count(one, "fill=\"#fbf6d9\""), 1u);      // the lit disc
    std::vector<Day> week;
    for (int k = 0; k < 14; ++k) week.push_back(forecast.day(add_days({2024, 3, 14}, k)));
    const std::string two_weeks = plot_svg(builtin_station(), week);
    expect_readable(two_weeks, "two weeks");
    EXPECT_NE(two_weeks.find(">first quarter 14:10<"), std::string::npos);
    EXPECT_NE(two_weeks.find(">full moon 17:00<"), std::string::npos);
    EXPECT_EQ(count(two_weeks, "<path d=\"M"), 1u);  // the quarter's dark half
    EXPECT_EQ(two_weeks.find("moonrise"), std::string::npos);
}

TEST(Plot, HugeOrMissingHeightsStillMakeABoundedPicture) {
    Station st;
    st.name =
        "A\x01"
        "B";  // a control character, which XML does not allow
    st.units = "m";
    Day huge = made_up_day({2024, 3, 1}, 300, 1100);
    for (float& h : huge.heights) h = 1e16f;
    huge.extremes.clear();
    Day missing = made_up_day({2024, 3, 1}, 300, 1100);
    for (std::size_t m = 0; m < 100; ++m) missing.heights[m] = std::nanf("");
    for (const Day& d : {huge, missing}) {
        const std::string svg = plot_svg(st, {d});
        EXPECT_LE(count(svg, "<line x1=\""), 9u + 101u);
        EXPECT_EQ(svg.find('\x01'), std::string::npos);
        EXPECT_NE(svg.find("A\uFFFDB"), std::string::npos);
    }
}
