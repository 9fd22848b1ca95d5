// The file's method at stations of the installed harmonics file (Debian
// xtide-data): against another predictor's minute heights, against its
// own double-precision sum across a module-day seam and New Year, and the
// module's method outside the file's years.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "tcd_fixture.hpp"

using namespace ebbon_host;

namespace {

class FileMethod : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto paths = harmonics_paths("");
        if (!paths.empty()) index_ = new HarmonicsIndex(HarmonicsIndex::load({paths.front()}));
    }
    static void TearDownTestSuite() {
        delete index_;
        index_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(index_, nullptr) << "no /usr/share/xtide/harmonics-*.tcd: install xtide-data"; }
    static Station station(const std::string& id, HeightsMethod method = HeightsMethod::file) {
        const auto found = index_->find(id);
        EXPECT_EQ(found.size(), 1u) << id;
        return convert_station(*index_, *found.front(), "", Matching::checked, method);
    }
    static HarmonicsIndex* index_;
};
HarmonicsIndex* FileMethod::index_ = nullptr;

// One minute's height through the forecast, as `ebbon day --zone UTC`.
float minute_height(const Station& st, std::int64_t utc_minute) {
    Forecast forecast(st, Zone::parse("UTC"));
    return forecast.curve(utc_minute, 1).front();
}

}  // namespace

// The other predictor's minute heights (tests/data/peer-minutes.txt,
// printed to 1e-6 ft) at four stations, on dates through the year, at a
// module-day seam and either side of New Year: the double sum within the
// printing, the heights through the module within it and float rounding
// (2e-6 ft at 16 to 32 ft).
TEST_F(FileMethod, MinuteHeightsAreTheOtherPredictors) {
    std::ifstream in(EBBON_HOST_TEST_DATA "/peer-minutes.txt");
    ASSERT_TRUE(in);
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string id;
        std::int64_t seconds;
        double want;
        ASSERT_TRUE(fields >> id >> seconds >> want) << line;
        const Station st = station(id);
        ASSERT_TRUE(st.file_tides) << id;
        const double exact = st.file_tides->height(double(seconds / 60));
        const float got = minute_height(st, seconds / 60);
        EXPECT_LE(std::fabs(exact - want), 1e-6) << line << fmt::format(": double sum {:.9f}", exact);
        EXPECT_LE(std::fabs(double(got) - want), 3e-6) << line << fmt::format(": got {:.9g}", got);
        ++rows;
    }
    EXPECT_EQ(rows, 36);
}

// Anchorage, where 62 of the constituents have no place in the module and
// are summed by the host: every minute through the module equals the double
// sum within float rounding of the height and of the module's inputs, over
// a module-day seam (15:00 UTC) and over the module day that holds New
// Year (two calls of the module, blended), so the curve has no step.
TEST_F(FileMethod, HeightsAreTheDoubleSumAcrossASeamAndNewYear) {
    const Station st = station("9455920");
    ASSERT_TRUE(st.file_tides);
    int summed_here = 0;
    for (std::size_t j = 0; j < st.file_tides->terms().size(); ++j)
        if (std::find(st.file_tides->slots().begin(), st.file_tides->slots().end(), int(j)) ==
            st.file_tides->slots().end())
            ++summed_here;
    EXPECT_GE(summed_here, 60);
    const std::int64_t seam = std::int64_t(days_from_civil({2025, 7, 15})) * 1440 + 15 * 60;
    const std::int64_t new_year = std::int64_t(days_from_civil({2026, 1, 1})) * 1440;
    for (const std::int64_t centre : {seam, new_year}) {
        Forecast forecast(st, Zone::parse("UTC"));
        const std::vector<float> curve = forecast.curve(centre - 180, 360);
        double worst = 0;
        for (int m = 0; m < 360; ++m) {
            const double exact = st.file_tides->height(double(centre - 180 + m));
            const double d = std::fabs(double(curve[std::size_t(m)]) - exact);
            worst = std::max(worst, d);
            ASSERT_LE(d, 4e-6) << fmt::format("minute {} of {}: got {:.9g}, want {:.9f}", m - 180, centre,
                                              curve[std::size_t(m)], exact);
        }
        std::printf("%lld: largest difference from the double sum %.3g ft\n", static_cast<long long>(centre), worst);
    }
}

// Outside the file's years the module's method serves, bit for bit, and
// the forecast says so; inside them the file's method.  The fixture's
// tables hold the year 2024 alone.
TEST(FileMethodYears, OutsideTheFilesYearsTheModulesMethodServes) {
    const std::string path = ::testing::TempDir() + "file-method-years.tcd";
    testing_fixture::write_fixture(path);
    const HarmonicsIndex index = HarmonicsIndex::load({path});
    const HarmonicsStation& t100 = *index.find("T100").front();
    const Station file = convert_station(index, t100);
    const Station module = convert_station(index, t100, "", Matching::checked, HeightsMethod::module);
    ASSERT_TRUE(file.file_tides);
    EXPECT_FALSE(module.file_tides);
    EXPECT_EQ(file.file_tides->first_year(), 2024);
    EXPECT_EQ(file.file_tides->last_year(), 2024);
    const std::int64_t outside = std::int64_t(days_from_civil({2025, 3, 1})) * 1440;
    const std::int64_t inside = std::int64_t(days_from_civil({2024, 3, 1})) * 1440;
    Forecast by_file(file, Zone::parse("UTC")), by_module(module, Zone::parse("UTC"));
    EXPECT_NE(by_file.curve(inside, 1440), by_module.curve(inside, 1440));
    EXPECT_FALSE(by_file.left_file_years());
    EXPECT_EQ(by_file.curve(outside, 1440), by_module.curve(outside, 1440));
    EXPECT_TRUE(by_file.left_file_years());
    EXPECT_FALSE(by_module.left_file_years());
    EXPECT_TRUE(std::isnan(file.file_tides->height(double(outside))));
    std::remove(path.c_str());
}

// The rate is the derivative of the height, blend included.
TEST_F(FileMethod, RateIsTheHeightsDerivative) {
    const Station st = station("9455920");
    const double new_year = double(days_from_civil({2026, 1, 1})) * 1440;
    for (const double t : {new_year - 200.3, new_year - 30.5, new_year + 0.25, new_year + 45.0}) {
        const double h = 1e-3;  // minutes
        const double numeric = (st.file_tides->height(t + h) - st.file_tides->height(t - h)) / (2 * h) * 60;
        EXPECT_NEAR(st.file_tides->rate(t), numeric, 1e-4) << t;
    }
}
