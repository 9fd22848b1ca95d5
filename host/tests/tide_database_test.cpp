// The open tide database's reader: a small database written here with
// FlatBuffers' builder in the package's layout, cut and damaged copies of
// it, the search for the file, and the installed package when there is one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/tide_database.hpp"
#include "tide_database_fixture.hpp"
#include "tide_database_generated.h"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

// An empty folder of the test's own. The path is the same on each run, so whatever an earlier run
// left is removed first; two tests running together must not share a name.
fs::path temp_dir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("ebbon_tide_database_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Replaces the file, making its parent folders as needed. The stream is a temporary that closes at
// the end of the statement, so the bytes can be read back as soon as this returns.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets an environment variable for a scope (unset when `value` is null).
struct ScopedEnv {
    std::string name;
    // Empty when the variable was unset, which is kept apart from set but empty.
    std::optional<std::string> old;
    ScopedEnv(const char* n, const char* value) : name(n) {
        // The old value is copied before the change, because setenv may overwrite or free what
        // getenv's pointer refers to.
        if (const char* o = std::getenv(n)) old = o;
        value ? ::setenv(n, value, 1) : ::unsetenv(n);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests see the environment as
    // it was.
    ~ScopedEnv() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

}  // namespace

TEST(TideDatabase, ReadsEveryFieldOfItsStations) {
    const fs::path path = temp_dir("fields") / "neaps.tcdb";
    write(path, tide_database_fixture());
    const auto db = TideDatabase::load(path.string());
    EXPECT_EQ(db.version(), "0.0.test");
    ASSERT_EQ(db.size(), 3u);

    const auto a = db.find("ticon/aberdeen-abe-gbr-bodc");
    // An ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "Aberdeen");
    EXPECT_FALSE(a->current);
    EXPECT_FALSE(a->subordinate);
    // Compared exactly with double literals: a coordinate that passed through a float on its way
    // would fail here.
    EXPECT_EQ(a->latitude, 57.144028);
    EXPECT_EQ(a->longitude, -2.080222);
    EXPECT_EQ(a->timezone, "Europe/London");
    EXPECT_EQ(a->region, "Scotland");
    EXPECT_EQ(a->country, "United Kingdom");
    EXPECT_EQ(a->country_code, "GB");
    EXPECT_EQ(a->continent, "Europe");
    EXPECT_EQ(a->aliases, (std::vector<std::string>{"aberdeen", "aberdeen harbour"}));
    EXPECT_TRUE(a->accepted);
    EXPECT_EQ(a->score, 85);
    EXPECT_EQ(a->chart_datum, "LAT");
    EXPECT_EQ(a->datums_source, "observed");
    ASSERT_EQ(a->constituents.size(), 2u);
    EXPECT_EQ(a->constituents[1].name, "S2");
    EXPECT_EQ(a->constituents[1].amplitude, 0.5f);
    EXPECT_EQ(a->constituents[1].phase, 62.75f);
    ASSERT_EQ(a->datums.size(), 4u);
    EXPECT_EQ(a->datum("HAT"), 4.75f);
    // A datum the station lacks is an empty optional, not a height of 0, which is LAT's real value
    // here.
    EXPECT_EQ(a->datum("MLLW"), std::nullopt);
    // The MSL datum less the LAT datum: 2.5 - 0.0. HWI below has a value too, 0.375, and a plain
    // subtraction would give 2.125 for it.
    EXPECT_EQ(a->msl_above("LAT"), 2.5);
    EXPECT_EQ(a->msl_above("HWI"), std::nullopt);  // an interval, not a level
    EXPECT_EQ(a->epoch_start, "2006-05-31");
    EXPECT_EQ(a->epoch_end, "2025-05-31");
    EXPECT_EQ(a->source_name, "TICON-4");
    EXPECT_EQ(a->source_id, "aberdeen-abe-gbr-bodc");
    EXPECT_TRUE(a->published_harmonics);
    EXPECT_EQ(a->license_type, "cc-by-nc-4.0");
    EXPECT_EQ(a->license_notes, "no resale");
    EXPECT_FALSE(a->commercial_use);
    EXPECT_EQ(a->attribution, "Source: TICON-4. Licensed CC BY-NC 4.0");
    EXPECT_FALSE(a->offsets);
    EXPECT_FALSE(a->current_data);

    const auto s = db.find("noaa/1610367");
    ASSERT_TRUE(s && s->offsets);
    EXPECT_TRUE(s->subordinate);
    EXPECT_TRUE(s->constituents.empty());
    // Minutes, negative for earlier than the reference.
    EXPECT_EQ(s->offsets->time_high, -16);
    EXPECT_EQ(s->offsets->time_low, -11);
    EXPECT_FALSE(s->offsets->height_ratio);
    EXPECT_EQ(s->offsets->height_high, 0.25f);
    EXPECT_EQ(s->offsets->height_low, -0.125f);
    EXPECT_TRUE(s->commercial_use);
    // A subordinate leads to the station its offsets name; a station that is itself a reference
    // leads to itself.
    EXPECT_EQ(db.reference_of(*s)->id, "ticon/aberdeen-abe-gbr-bodc");
    EXPECT_EQ(db.reference_of(*a)->id, a->id);

    const auto c = db.find("chs-active-pass");
    ASSERT_TRUE(c && c->current_data);
    EXPECT_TRUE(c->current);
    EXPECT_EQ(c->current_data->flood_direction, 210.0f);
    // Stored as 0 with its flag set, so it must come back as missing and not as due north.
    EXPECT_EQ(c->current_data->ebb_direction, std::nullopt);
    EXPECT_EQ(c->current_data->tide_reference, "chs-fulford-harbour");
    EXPECT_EQ(c->current_data->offsets_reference, "chs-fulford-harbour");
    EXPECT_EQ(c->current_data->slack_before_flood, 5);
    EXPECT_EQ(c->current_data->slack_before_ebb, std::nullopt);
    EXPECT_EQ(c->current_data->flood_speed_ratio, 1.5f);

    // Near misses for a lookup in sorted ids: a bare prefix of a stored id, a stored id with one
    // character more, and ids that sort after the last station and before the first.
    for (const char* absent : {"", "noaa", "noaa/16103670", "ticon/zzz", "aaa"})
        EXPECT_FALSE(db.find(absent)) << absent;
    EXPECT_EQ(db.stations().size(), 3u);
}

TEST(TideDatabase, RefusesACutOrDamagedFile) {
    const std::string good = tide_database_fixture();
    // Each copy takes a single damage, so that a refusal can be traced to one check.
    std::string wrong_id = good, wild_root = good, wild_vector = good;
    // A FlatBuffers file identifier fills bytes 4 to 7, after the root's offset; this changes its
    // first letter.
    wrong_id[4] = 'X';
    wild_root[0] = '\x7f';  // the root table beyond the end
    // The stations vector's length, far beyond the bytes.
    {
        // GetRoot does no checking, which is fine for the bytes just built. The vector's address
        // is that of its 32-bit length, and its distance from the start holds for the copy too.
        const auto* stations = ebbon_tcdb::GetRoot(good.data())->stations();
        const auto at = std::size_t(reinterpret_cast<const char*>(stations) - good.data());
        // Lengths are little-endian, so this is the top byte: 3 stations become 0x40000003, or
        // 1,073,741,827.
        wild_vector[at + 3] = '\x40';
    }
    struct Case {
        // Serves as the file's name as well as the label of a failure, so it must be unique and
        // fit for a path.
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Fewer than eight bytes cannot hold the identifier, so the first two cases fail on it, while
    // the cut at half still has it and must fail later. The last two are sound FlatBuffers and are
    // refused for their content: with two names the valid indexes are 0 and 1, hence "2 of 2".
    const std::vector<Case> cases = {
        {"empty", "", "no \"TCDB\" identifier"},
        {"seven bytes", good.substr(0, 7), "no \"TCDB\" identifier"},
        {"wrong identifier", wrong_id, "no \"TCDB\" identifier"},
        {"cut at half", good.substr(0, good.size() / 2), "truncated or damaged"},
        {"cut by one byte", good.substr(0, good.size() - 1), "truncated or damaged"},
        {"root beyond the end", wild_root, "truncated or damaged"},
        {"stations beyond the end", wild_vector, "truncated or damaged"},
        {"ids out of order", tide_database_fixture({.sorted = false}), "station ids out of order"},
        {"name index beyond the names", tide_database_fixture({.bad_name = 2}), "constituent name 2 of 2"},
    };
    const fs::path dir = temp_dir("bad");
    for (const auto& c : cases) {
        const fs::path path = dir / (std::string(c.what) + ".tcdb");
        write(path, c.bytes);
        // The text of the error is checked as well as its type, which EXPECT_THROW could not do.
        // An exception of another type leaves the loop and fails the test.
        try {
            TideDatabase::load(path.string());
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const TideDatabaseError& e) {
            const std::string got = e.what();
            // The message must name the file, so that a user with several can tell which one is
            // bad.
            EXPECT_NE(got.find(path.string() + ": not a valid tide database ("), std::string::npos)
                << c.what << ": " << got;
            EXPECT_NE(got.find(c.message), std::string::npos) << c.what << ": got " << got << "; want " << c.message;
        }
    }
    try {
        // A file that cannot be opened is reported with the system's reason, and not as an invalid
        // database.
        TideDatabase::load((dir / "absent.tcdb").string());
        ADD_FAILURE() << "a missing file read";
    } catch (const TideDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.tcdb: cannot read the tide database: No such file"),
                  std::string::npos)
            << e.what();
    }
}

TEST(TideDatabase, FindsTheFileGivenOrInstalled) {
    const fs::path dir = temp_dir("paths");
    const std::string inside = "node_modules/@neaps/tide-database/dist/generated/neaps.tcdb";
    const fs::path user = dir / "data/ebbon/tide-database", system = dir / "system/ebbon/tide-database";
    // The search has to get past a folder that does not exist and a relative entry to reach the
    // third one, where the file will be.
    const std::string data_dirs = (dir / "none").string() + ":relative:" + (dir / "system").string();
    // EBBON_STATIONS_DB is unset because it would win over the search, and both XDG variables
    // point into the test's folder, so a database installed on the machine has no effect.
    const ScopedEnv env("EBBON_STATIONS_DB", nullptr), data("XDG_DATA_HOME", (dir / "data").c_str()),
        dirs("XDG_DATA_DIRS", data_dirs.c_str());

    // The user's folder is named even before it exists.
    EXPECT_EQ(tide_database_dir(), user.string());
    EXPECT_EQ(tide_database_path(""), "");  // nothing installed
    // One byte is no valid database: finding the path does not read the file, which is left to
    // load.
    write(system / inside, "x");
    EXPECT_EQ(tide_database_path(""), (system / inside).string());
    write(user / inside, "x");
    EXPECT_EQ(tide_database_path(""), (user / inside).string());  // the user's own first
    // A path given names the file, or a folder holding it.
    EXPECT_EQ(tide_database_path("/x/y.tcdb"), "/x/y.tcdb");
    // A folder may be one that holds node_modules, as here, or the package's own folder with dist
    // directly in it, as below.
    EXPECT_EQ(tide_database_path(user.string()), (user / inside).string());
    write(dir / "pkg/dist/generated/neaps.tcdb", "x");
    EXPECT_EQ(tide_database_path((dir / "pkg").string()), (dir / "pkg/dist/generated/neaps.tcdb").string());
    {
        // Both installed copies are still there, so this shows the order: the path given, then the
        // variable, then the search. Neither of these two files exists; the paths come back
        // unchanged.
        const ScopedEnv given("EBBON_STATIONS_DB", "/from/env.tcdb");
        EXPECT_EQ(tide_database_path(""), "/from/env.tcdb");
        EXPECT_EQ(tide_database_path("/from/option.tcdb"), "/from/option.tcdb");
    }
}

// The package as scripts/install-tide-database.sh installs it.
TEST(InstalledTideDatabase, HoldsTheWorldsStationsWithDatumsAndLicences) {
    const std::string path = tide_database_path("");
    // The package is optional on a build machine, so its absence is a skip and not a failure.
    if (path.empty()) GTEST_SKIP() << "the tide database is not installed (scripts/install-tide-database.sh)";
    const auto db = TideDatabase::load(path);

    const auto a = db.find("ticon/aberdeen-abe-gbr-bodc");
    ASSERT_TRUE(a) << path;
    EXPECT_EQ(a->name, "Aberdeen");
    EXPECT_EQ(a->country_code, "GB");
    EXPECT_EQ(a->timezone, "Europe/London");
    EXPECT_EQ(a->source_name, "TICON-4");
    // The fixture gives this same id a non-commercial licence, so a mix-up of the two databases
    // would show here.
    EXPECT_EQ(a->license_type, "cc-by-4.0");
    EXPECT_TRUE(a->commercial_use);
    EXPECT_NE(a->attribution.find("TICON-4"), std::string::npos) << a->attribution;
    EXPECT_EQ(a->chart_datum, "LAT");
    // Both are optionals, and the next line dereferences the first.
    ASSERT_TRUE(a->msl_above("LAT") && a->datum("HAT"));
    EXPECT_NEAR(*a->msl_above("LAT"), 2.555, 0.05);
    EXPECT_GT(a->constituents.size(), 20u);

    const auto s = db.find("noaa/9447130");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "Seattle");
    EXPECT_EQ(s->timezone, "America/Los_Angeles");
    EXPECT_EQ(s->license_type, "public domain");
    EXPECT_TRUE(s->commercial_use);
    EXPECT_EQ(s->chart_datum, "MLLW");
    for (const char* d : {"MLLW", "MSL", "MHHW", "MHW", "MLW", "NAVD88", "LAT", "HAT"}) EXPECT_TRUE(s->datum(d)) << d;
    ASSERT_TRUE(s->msl_above("MLLW"));
    EXPECT_NEAR(*s->msl_above("MLLW"), 2.024, 0.01);  // NOAA's MSL above MLLW at Seattle, metres
    ASSERT_FALSE(s->constituents.empty());
    // Relies on the stored order of the constituents, which must put M2 first at this station.
    EXPECT_EQ(s->constituents[0].name, "M2");
    EXPECT_NEAR(s->constituents[0].amplitude, 1.063, 0.002);

    // Every station decodes; each subordinate's reference is in the file.
    std::size_t accepted = 0, non_commercial = 0;
    for (const auto& st : db.stations()) {
        // A bool adds 0 or 1, so the sums count stations.
        accepted += st.accepted;
        non_commercial += !st.commercial_use;
        // A subordinate without offsets names no reference to look up, so it is passed over.
        if (st.subordinate && st.offsets) EXPECT_TRUE(db.reference_of(st)) << st.id;
    }
    // The exact counts belong to one release of the package; with another installed, the rest of
    // the test still holds.
    if (db.version() == tide_database_release) {
        EXPECT_EQ(db.size(), 10968u);
        EXPECT_EQ(accepted, 8721u);
    }
    // Fails if the reader took every licence as open to commercial use.
    EXPECT_GT(non_commercial, 0u);
}

// The database's stations predicted from the installed harmonics file's
// yearly tables: its other spellings of constituents name the file's of
// the same speed, and a reference station, a subordinate and a current
// station are converted (or refused) as the file's own are.
TEST(InstalledTideDatabase, ItsStationsTakeTheHarmonicsFilesTables) {
    const std::string path = tide_database_path("");
    const auto files = harmonics_paths("");
    if (path.empty() || files.empty()) GTEST_SKIP() << "the tide database or the harmonics file is not installed";
    const HarmonicsIndex index = HarmonicsIndex::load(files);
    // The files are known to be at least one here. This refers into the index and so is valid only
    // as long as the index is.
    const HarmonicsFileInfo& tables = index.files().front();
    // Speeds in degrees per hour from the constituents' Doodson numbers.
    const struct {
        const char* spelling;
        double speed;
    } spellings[] = {{"LAM2", 29.4556253}, {"LAMBDA2", 29.4556253}, {"RHO", 13.4715145}, {"SGM", 12.9271398},
                     {"EP2", 27.4238337},  {"R3", 45.0410686},      {"3N2", 29.0662415}};
    for (const auto& c : spellings) {
        // The speed is what proves the renaming right: LAM2 and LAMBDA2 must both lead to a row of
        // 29.4556253 degrees per hour, whatever the file calls it.
        const std::string_view name = file_constituent_name(c.spelling);
        const auto row = std::find(tables.constituent_names.begin(), tables.constituent_names.end(), name);
        ASSERT_NE(row, tables.constituent_names.end()) << c.spelling << " -> " << name;
        // Names and speeds are parallel lists, so the name's position picks its speed.
        EXPECT_NEAR(tables.speeds[std::size_t(row - tables.constituent_names.begin())], c.speed, 1e-6) << c.spelling;
    }
    const DatabaseCatalogue catalogue(TideDatabase::load(path), &index);
    // Aberdeen: every constituent in the file's tables but the long-period
    // MSQM and MTM and a few of TICON's own, heights above LAT.
    const std::optional<DatabaseStation> aberdeen = catalogue.find("ticon/aberdeen-abe-gbr-bodc");
    ASSERT_TRUE(aberdeen);
    const Station st = database_station(catalogue, tables, *aberdeen, "", HeightsMethod::file);
    ASSERT_TRUE(st.file_tides);
    // No constituent is lost without trace: each one either becomes a term of the prediction or is
    // listed as unnamed.
    EXPECT_EQ(st.file_tides->terms().size() + st.unnamed.size(), aberdeen->constituents.size());
    // The constituents left out may make up less than two hundredths of the whole, so that the
    // prediction still stands for the station.
    EXPECT_LT(st.unnamed_share, 0.02);
    EXPECT_EQ(st.datum, "LAT");
    // Heights are counted from LAT, so the mean level is simply the height of MSL above it.
    EXPECT_NEAR(st.mean_level, *aberdeen->msl_above("LAT"), 1e-6);
    EXPECT_EQ(st.zone, "Europe/London");
    EXPECT_EQ((std::vector<std::string>{st.source, st.license}), (std::vector<std::string>{"TICON-4", "cc-by-4.0"}));
    // Above MSL the same curve, lowered by the level of MSL above LAT.
    Station msl = st;
    apply_datum(msl, "MSL", &*aberdeen);
    EXPECT_EQ(msl.datum, "MSL");
    // A change of datum moves the whole curve by a constant, so one instant is enough. With MSL
    // about 2.555 above LAT, the height falls by about 2.555.
    EXPECT_NEAR(msl.file_tides->height(29'000'000) - st.file_tides->height(29'000'000), -*aberdeen->msl_above("LAT"),
                1e-6);
    // The database has intervals among its datums, and heights cannot be counted from one.
    EXPECT_THROW(apply_datum(msl, "HWI", &*aberdeen), StationError);
    // NOAA's stations of the file are the file's; a subordinate the file
    // lacks carries its reference from the database and its corrections.
    const std::optional<DatabaseStation> seattle = catalogue.find("noaa/9447130");
    ASSERT_TRUE(seattle);
    ASSERT_TRUE(catalogue.file_station_of(*seattle));
    // The harmonics file knows the station by the bare number, without the database's "noaa/" in
    // front.
    EXPECT_EQ(catalogue.file_station_of(*seattle)->id, "9447130");
    for (const DatabaseStation& s : catalogue.stations()) {
        // Looks for a subordinate tide station that only the database has; the first one found is
        // tested and the loop ends.
        if (!s.subordinate || s.current || catalogue.file_station_of(s)) continue;
        const std::optional<DatabaseStation> whole = catalogue.find(s.id);
        ASSERT_TRUE(whole && whole->offsets) << s.id;
        const Station sub = database_station(catalogue, tables, *whole, "", HeightsMethod::file);
        ASSERT_TRUE(sub.is_offset()) << s.id;
        // The converted station holds its reference's id and the corrections, and its minutes must
        // be the database's, with high and low water not exchanged.
        EXPECT_EQ(sub.reference_key, whole->offsets->reference);
        EXPECT_EQ(sub.offsets.high.minutes, whole->offsets->time_high);
        EXPECT_EQ(sub.offsets.low.minutes, whole->offsets->time_low);
        break;
    }
    for (const DatabaseStation& s : catalogue.stations())
        if (s.current) {
            // The tables are there, yet a current station must be refused with an error and not
            // turned into heights. One such station is enough.
            EXPECT_THROW(database_station(catalogue, tables, s, "", HeightsMethod::file), StationError) << s.id;
            break;
        }
}
