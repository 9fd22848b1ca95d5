// Harmonics files through a small fixture written with libtcd: reading,
// finding, converting, and predicting offset stations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "ebbon_host/constituents.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/lookup.hpp"
#include "tcd_fixture.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

// Tests the harmonics path from file to forecast on one small file. The fixture is written and
// loaded once, before the first test, and every test then reads the same index. by_id looks a
// record up in that index, and converted passes the record to convert_station, whose result the
// tests check directly or hand to predict or Forecast. The index is shared and outlives each test,
// so tests must leave it unchanged.
class Harmonics : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time from writing or deleting
        // each other's file.
        path_ = (fs::temp_directory_path() / fmt::format("ebbon-fixture-{}.tcd", ::getpid())).string();
        testing_fixture::write_fixture(path_);
        // The file must be complete before it is loaded. The suite owns the index through this raw
        // pointer until TearDownTestSuite deletes it.
        index_ = new HarmonicsIndex(HarmonicsIndex::load({path_}));
    }
    static void TearDownTestSuite() {
        delete index_;
        fs::remove(path_);
    }
    // Gives a reference into the shared index, not a copy, so it is valid only until the suite is
    // torn down. The id must name exactly one station.
    static const HarmonicsStation& by_id(const std::string& id) {
        const auto found = index_->find(id);
        EXPECT_EQ(found.size(), 1u) << id;
        return *found.front();
    }
    static Station converted(const std::string& id, const std::string& units = "") {
        return convert_station(*index_, by_id(id), units);
    }

    static std::string path_;
    static HarmonicsIndex* index_;
};
std::string Harmonics::path_;
HarmonicsIndex* Harmonics::index_ = nullptr;

// Index of a constituent in the amplitude and phase lag arrays. The lookup result is dereferenced
// unchecked, so the symbol must be one the table has.
int at(const char* symbol) { return *find_constituent(symbol); }

}  // namespace

TEST_F(Harmonics, RecordsBecomeStationsWithTheirKindsAndFields) {
    const auto& all = index_->stations();
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(all.size(), 6u);
    const HarmonicsStation& t100 = all[0];
    EXPECT_EQ(t100.id, "T100");
    EXPECT_EQ(t100.kind, StationKind::reference);
    EXPECT_EQ(t100.zone, "America/New_York");  // without libtcd's leading ':'
    EXPECT_EQ(t100.units, "feet");
    EXPECT_EQ(t100.datum, "Mean Lower Low Water");
    EXPECT_EQ(t100.datum_offset, 3.5f);
    EXPECT_EQ(t100.meridian_minutes, 0);
    // Minutes from UTC: UTC-5 is -5 × 60 = -300.
    EXPECT_EQ(all[1].meridian_minutes, -300);
    EXPECT_EQ(all[2].kind, StationKind::offset);
    // Compares addresses: the reference is the very record held by the index, not an equal copy.
    EXPECT_EQ(index_->reference_of(all[2]), &t100);
    EXPECT_EQ(all[2].offsets.high, (OffsetPair{41, 1.2f, 0.0f}));
    EXPECT_EQ(all[2].offsets.low, (OffsetPair{49, 1.04f, 0.0f}));
    // A level factor of 0 in the file means none given: 1.
    EXPECT_EQ(all[3].offsets.high, (OffsetPair{60, 1.0f, 0.0f}));
    // Uniform because high and low waters have the same correction; a later test relies on this
    // for T300.
    EXPECT_TRUE(all[3].offsets.uniform());
    EXPECT_EQ(all[4].kind, StationKind::current);
}

TEST_F(Harmonics, StationsAreFoundByIdByNameOrByAUniquePartOfTheName) {
    const struct {
        const char* key;
        std::size_t count;
        const char* first;
    } cases[] = {
        {"t200", 1, "T200"},                    // id, any case
        {"alpha harbor, testland", 1, "T100"},  // the whole name wins over the longer one
        {"gamma", 1, "T300"},                   // the one name containing it
        {"Alpha", 2, "T100"},                   // ambiguous
        {"Zeta", 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto found = index_->find(c.key);
        // The count has to hold before front() is read; a count of 0 goes with a null id, which
        // skips that read.
        ASSERT_EQ(found.size(), c.count) << c.key;
        if (c.first) EXPECT_EQ(found.front()->id, c.first) << c.key;
    }
    // An empty search text matches every record.
    EXPECT_EQ(index_->search("").size(), 6u);
    EXPECT_EQ(index_->search("testland current").size(), 1u);
    const double here[2] = {41.0, -71.0};
    // Nearest first, cut to two results. T400 lies exactly at the given point, hence the exact 0.0
    // below.
    const auto near = list_stations(*index_, "", here, 2);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].station->id, "T400");
    EXPECT_EQ(near[0].distance_km, 0.0);
    EXPECT_LT(near[0].distance_km, near[1].distance_km);
}

TEST_F(Harmonics, AReferenceStationGetsLocalPhaseLagsAndReportsWhatIsLeftOut) {
    const Station st = converted("T100");
    EXPECT_EQ(st.units, "ft");
    EXPECT_EQ(st.datum, "Mean Lower Low Water");
    EXPECT_EQ(st.mean_level, 3.5f);
    EXPECT_EQ(st.lat_deg, 40.0f);
    EXPECT_EQ(st.lat_min, 30.0f);
    // Degrees and minutes both carry the sign: -70 - 15/60 = -70.25, the longitude passed to
    // local_phase below.
    EXPECT_EQ(st.lon_deg, -70.0f);
    EXPECT_EQ(st.lon_min, -15.0f);
    EXPECT_EQ(st.amplitude[at("M2")], 2.0f);
    // The second argument is the constituent's whole cycles per day: 2 for M2, 1 for K1, 3 for
    // MO3.
    EXPECT_EQ(st.phase_lag[at("M2")], local_phase(100.0, 2, -70.25));
    EXPECT_EQ(st.phase_lag[at("K1")], local_phase(200.0, 1, -70.25));
    // 2MK3 stands in for MO3, which the station lacks; S6 has no place.
    EXPECT_EQ(st.amplitude[at("MO3")], 0.05f);
    EXPECT_EQ(st.phase_lag[at("MO3")], local_phase(40.0, 3, -70.25));
    ASSERT_EQ(st.dropped.size(), 1u);
    EXPECT_EQ(st.dropped[0].name, "S6");
    EXPECT_EQ(st.dropped[0].amplitude, 0.1f);
    // The share is the dropped amplitude over the sum of all the station's amplitudes, about 0.03
    // here. 2MK3 is in the sum but not among the dropped, since it found a place.
    EXPECT_NEAR(st.dropped_share, 0.1 / 3.35, 1e-7);

    // The file's KJ2 has the module's speed but the opposite argument:
    // matched by checked tables it is left out, by its name it would not be.
    const Station e = converted("T400");
    EXPECT_EQ(e.amplitude[at("KJ2")], 0.0f);
    EXPECT_NEAR(e.dropped_share, 0.6 / 1.6, 1e-7);
    const Station plain = convert_station(*index_, by_id("T400"), "", Matching::by_name);
    EXPECT_EQ(plain.amplitude[at("KJ2")], 0.1f);
}

TEST_F(Harmonics, EpochsReferredToAnotherMeridianGiveTheSameTide) {
    // T101 holds T100's tide with its epochs referred to UTC-5.  The file
    // keeps epochs to 0.01 degree, so the phase lags agree to that and the
    // heights to its effect on a 3.35 ft sum of amplitudes.
    const Station a = converted("T100"), b = converted("T101");
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        EXPECT_EQ(a.amplitude[i], b.amplitude[i]) << i;
        // The remainder brings the difference into ±180 degrees, so lags of 359.999 and 0.001
        // count as 0.002 apart. Rounding to 0.01 degree can move an epoch by 0.005; the rest of
        // the tolerance is for float.
        EXPECT_NEAR(std::remainder(double(a.phase_lag[i]) - b.phase_lag[i], 360.0), 0.0, 0.006) << i;
    }
    std::array<float, EBBON_MINUTES> ha, hb;
    float rise, set;
    predict(a, {2024, 3, 10}, ha, rise, set);
    predict(b, {2024, 3, 10}, hb, rise, set);
    // A small lag error moves a cosine by at most its amplitude times the error in radians. With
    // about 0.0175 radians to a degree, the bound is some 0.00035 ft.
    for (int m = 0; m < EBBON_MINUTES; ++m) ASSERT_NEAR(ha[m], hb[m], 3.35 * 0.006 * 0.0175) << m;
    EXPECT_NEAR(greenwich_epoch(10.0, 30.0, -300), 160.0, 1e-12);  // g + 5 h × 30 °/h
}

TEST_F(Harmonics, UnitsConvertAmplitudesMeanLevelAndHeightCorrections) {
    const Station ft = converted("T100"), m = converted("T100", "m"), cm = converted("T100", "cm");
    EXPECT_EQ(m.units, "m");
    // Exact equality holds only if the conversion multiplies in double and rounds to float once,
    // at the end.
    EXPECT_EQ(m.mean_level, static_cast<float>(3.5 * 0.3048));
    EXPECT_EQ(cm.mean_level, static_cast<float>(3.5 * 30.48));
    EXPECT_EQ(m.amplitude[at("M2")], static_cast<float>(2.0 * 0.3048));
    // Lags are angles, so a change of height unit must leave every one untouched.
    EXPECT_EQ(m.phase_lag, ft.phase_lag);
    // The file's value is already a float, so the expected value starts from 0.1f widened to
    // double, not from the double 0.1.
    EXPECT_EQ(m.dropped[0].amplitude, static_cast<float>(double(0.1f) * 0.3048));
    const Station off = converted("T200", "cm");
    // The requested unit has to reach the reference station too, because the offset station's
    // heights are derived from it.
    EXPECT_EQ(off.reference->units, "cm");
    EXPECT_EQ(off.reference->mean_level, cm.mean_level);
}

TEST_F(Harmonics, CurrentStationsConvertInKnotsByTheFilesMethod) {
    // Whatever the units and method asked for.
    const Station st = converted("TC1", "m");
    ASSERT_TRUE(st.current);
    EXPECT_EQ(st.units, "knots");
    EXPECT_FALSE(st.current->squared);
    ASSERT_TRUE(st.file_tides);
    EXPECT_EQ(st.current->flood_direction, no_direction);
}

TEST_F(Harmonics, AFileThatIsNotAHarmonicsFileIsRefusedNotFedToTheLibrary) {
    // libtcd aborts the process on a header it cannot parse.
    const std::string bad = path_ + ".bad";
    std::ofstream(bad) << "name = \"not a harmonics file\"\n";
    // Wrong contents, a missing path and a directory must each end in an exception; an abort would
    // take the whole test run down.
    for (const std::string& p : {bad, std::string("/nonexistent.tcd"), fs::temp_directory_path().string()})
        EXPECT_THROW(HarmonicsIndex::load({p}), HarmonicsError) << p;
    fs::remove(bad);
}

TEST_F(Harmonics, AUniformOffsetMovesTheReferenceMinutesExactly) {
    // T300: one hour later, heights unchanged, so every minute is the
    // module's minute an hour earlier, bit for bit.
    const Station st = converted("T300");
    ASSERT_TRUE(st.is_offset());
    Forecast ref(*st.reference), off(st);
    const CivilDate date{2024, 3, 10};
    // The day before is needed because the first hour of the shifted day comes from its last hour.
    const Day r0 = ref.day(add_days(date, -1)), r1 = ref.day(date), d = off.day(date);
    EXPECT_FALSE(d.interpolated);
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        // With 1440 minutes in a day, minute 0 takes minute 1380 of the day before, and minute 60
        // takes minute 0 of the same day.
        const float want = m < 60 ? r0.heights[EBBON_MINUTES + m - 60] : r1.heights[m - 60];
        ASSERT_EQ(d.heights[m], want) << m;
    }
    // Sun times are the module's at the offset station's own position.
    std::array<float, EBBON_MINUTES> h;
    float rise, set;
    Station sun_only = st;
    // Without its reference the copy is predicted as a plain station at its own position. Only
    // rise and set are used from it; the heights in h are ignored.
    sun_only.reference.reset();
    predict(sun_only, date, h, rise, set);
    ASSERT_TRUE(d.first(SunKind::sunrise) && d.first(SunKind::sunset));
    // The module gives minutes as a float and the forecast whole seconds, so the expected value is
    // rounded the same way.
    EXPECT_EQ(d.seconds_into(*d.first(SunKind::sunrise)), std::lround(double(rise) * 60));
    EXPECT_EQ(d.seconds_into(*d.first(SunKind::sunset)), std::lround(double(set) * 60));
}

TEST_F(Harmonics, UnequalOffsetsCorrectEachExtremeAndInterpolateBetween) {
    const Station st = converted("T200");
    Forecast ref(*st.reference), off(st);
    const CivilDate date{2024, 3, 10};
    const Day d = off.day(date);
    EXPECT_TRUE(d.interpolated);
    // Every corrected reference extreme that falls in the day, and no other.
    std::vector<TideEvent> want;
    // Corrections carry extremes across midnight, so the neighbouring days are searched too. A
    // high water at 23:30 the day before, 41 minutes later, is -1440 + 1410 + 41 = minute 11 of
    // this day; one at 23:30 today becomes minute 1451 and is left out.
    for (int k = -1; k <= 1; ++k)
        for (const TideEvent& e : ref.day(add_days(date, k)).extremes) {
            const OffsetPair& c = e.kind == TideKind::high ? st.offsets.high : st.offsets.low;
            const int minute = k * EBBON_MINUTES + e.minute + c.minutes;
            if (minute >= 0 && minute < EBBON_MINUTES)
                want.push_back({minute, e.kind, static_cast<float>(double(e.height) * c.factor + c.add)});
        }
    // The lists are compared by position, so want must be in time order. High waters move 41
    // minutes and low waters 49, which keeps the order as long as a high follows a low by more
    // than 8 minutes.
    ASSERT_EQ(d.extremes.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(d.extremes[i].minute, want[i].minute) << i;
        EXPECT_EQ(d.extremes[i].kind, want[i].kind) << i;
        EXPECT_EQ(d.extremes[i].height, want[i].height) << i;
        EXPECT_EQ(d.heights[want[i].minute], want[i].height) << i;  // the curve passes through each
    }
    // Between two extremes the curve runs one way only.
    for (std::size_t i = 0; i + 1 < want.size(); ++i) {
        // Multiplying by the sign turns a falling stretch into a rising one, so one check serves
        // both. Equal neighbouring heights are allowed. The stretches before the first and after
        // the last extreme are not checked.
        const float sign = want[i + 1].height > want[i].height ? 1.0f : -1.0f;
        for (int m = want[i].minute; m < want[i + 1].minute; ++m)
            ASSERT_GE(sign * (d.heights[m + 1] - d.heights[m]), 0.0f) << m;
    }
}

TEST_F(Harmonics, TheFileIsTheOptionElseTheEnvironmentElseTheDefaultFolder) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("ebbon-harmonics-dir-{}", ::getpid());
    fs::create_directories(dir);
    ::unsetenv("EBBON_HARMONICS");
    // With no option, no variable and an empty folder the result is an empty list, not an error;
    // the error comes from StationFinder, when a station is looked up.
    EXPECT_TRUE(harmonics_paths("", dir.string()).empty());
    try {
        StationFinder("", dir.string()).find("Alpha Harbor", "");
        // Reached only if the lookup did not throw. The try block is used so that the message can
        // be checked as well as the type.
        ADD_FAILURE() << "a station was found without a harmonics file";
    } catch (const HarmonicsError& e) {
        EXPECT_NE(std::string(e.what()).find("install Debian's package xtide-data"), std::string::npos) << e.what();
    }
    // Created out of order to show that the result is sorted. other.tcd fails on the prefix and
    // harmonics-c.txt on the extension. The files are empty, so the choice rests on names alone.
    for (const char* name : {"harmonics-b.tcd", "harmonics-a.tcd", "other.tcd", "harmonics-c.txt"})
        std::ofstream(dir / name) << "";
    EXPECT_EQ(harmonics_paths("", dir.string()),
              (std::vector<std::string>{(dir / "harmonics-a.tcd").string(), (dir / "harmonics-b.tcd").string()}));
    ::setenv("EBBON_HARMONICS", path_.c_str(), 1);
    // The variable replaces the folder's files, although two of them match, and is not added to
    // them.
    EXPECT_EQ(harmonics_paths("", dir.string()), std::vector<std::string>{path_});
    EXPECT_EQ(StationFinder("", dir.string()).find("Alpha Harbor, Testland", "").name, "Alpha Harbor, Testland");
    // The variable is still set here, so this shows the option winning over it.
    EXPECT_EQ(harmonics_paths("given.tcd", dir.string()), std::vector<std::string>{"given.tcd"});
    ::unsetenv("EBBON_HARMONICS");
    fs::remove_all(dir);
}
