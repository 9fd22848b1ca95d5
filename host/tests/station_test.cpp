/*
 * Checks the station-file parser and its printer against exact values, by feeding them TOML text
 * built in place, the example files and the fuzzer's seed files. Most texts glue a shared opening,
 * head or offset_head, to a phase line and tables, so the line numbers in the expected messages
 * count from those openings. Round trips send what was parsed through station_to_toml and
 * parse_station again and compare the results with no tolerance. Offset stations get their
 * reference from the resolve function handed to the parser, so those tests depend on no stored
 * station.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ebbon_host/constituents.hpp"
#include "ebbon_host/station.hpp"

using namespace ebbon_host;

namespace {

const char* const head =
    "name = \"Test\"\n"
    "latitude = [35, 30]\n"
    "longitude = 135.25\n"
    "mean_level = 10\n"
    "units = \"cm\"\n";

// The symbol must be a known one, as the lookup's result is dereferenced without a check.
int index_of(const char* symbol) { return *find_constituent(symbol); }

}  // namespace

// Case, Greek letters, their spelled-out names and aliases all lead to one index, which is also
// the place of the constituent in a station's amplitude and phase_lag arrays.
TEST(Constituents, SymbolsAreFoundByAnyOfTheirNames) {
    EXPECT_EQ(constituents().size(), 60u);
    const std::pair<const char*, int> names[] = {
        {"Sa", 0},  {"SA", 0},       {"msf", 3},   {"MSF", 3}, {"sigma1", 6}, {"σ1", 6},    {"RHO1", 8},
        {"M2", 30}, {"lambda2", 32}, {"LDA2", 32}, {"λ2", 32}, {"S2", 35},    {"MSK6", 59},
    };
    for (const auto& [name, index] : names) EXPECT_EQ(find_constituent(name), index) << name;
    // M8 has the form of a symbol but is not among the sixty; M only begins known ones, so a
    // prefix must not match.
    EXPECT_FALSE(find_constituent("M8"));
    EXPECT_FALSE(find_constituent("M"));
    // No two constituents answer to the same name.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(*find_constituent(constituents()[i].symbol), i);
}

// The module takes degrees and minutes apart. A pair goes through as it stands, while decimal
// degrees are split: 135.25 gives 135 and 0.25 × 60 = 15.
TEST(Station, PositionsGoToTheModuleFieldsAsTheModuleReadsThem) {
    const Station st = parse_station(std::string(head) + "phase = \"local\"\n[constituents]\n", "t.toml");
    EXPECT_EQ(st.lat_deg, 35.0f);
    EXPECT_EQ(st.lat_min, 30.0f);
    EXPECT_EQ(st.lon_deg, 135.0f);
    EXPECT_EQ(st.lon_min, 15.0f);
    EXPECT_EQ(st.mean_level, 10.0f);
    // Decimal degrees south and west keep the sign on both parts.
    const Station sw = parse_station(
        "name = \"S\"\nlatitude = -33.5\nlongitude = [-70, -39.6]\nmean_level = 0.5\nunits = \"m\"\n"
        "phase = \"local\"\n[constituents]\n",
        "sw.toml");
    // The split cuts towards zero: -33.5 gives -33 and -30. Rounding down would give -34 and +30,
    // the same place but with the mixed signs that the parser refuses in a pair.
    EXPECT_EQ(sw.lat_deg, -33.0f);
    EXPECT_EQ(sw.lat_min, -30.0f);
    EXPECT_EQ(sw.lon_deg, -70.0f);
    EXPECT_EQ(sw.lon_min, -39.6f);
    EXPECT_EQ(sw.units, "m");
}

// The local lag is the Greenwich epoch plus the species (0 for Sa, 1 for K1, 2 for M2 and so on)
// times the east longitude, brought into 0 up to but not including 360. The longitude is the
// 135.25 of head, so a change there changes each sum noted below.
TEST(Station, GreenwichEpochsBecomeLocalPhaseLags) {
    const std::string constants =
        "[constituents]\n"
        "Sa = [1, 10]\n"       // species 0: unchanged
        "K1 = [2, 300]\n"      // 300 + 135.25 = 435.25 -> 75.25
        "m2 = [3, 100.5]\n"    // 100.5 + 270.5 = 371 -> 11
        "\"μ2\" = [0.5, 0]\n"  // 270.5
        "M4 = [0.25, -20]\n"   // -20 + 541 = 521 -> 161
        "2MK6 = [0, 359]\n";   // 359 + 811.5 = 1170.5 -> 90.5
    const Station g = parse_station(std::string(head) + "phase = \"greenwich\"\n" + constants, "g.toml");
    // The same constants under the local reference must come through untouched; even the -20 of M4
    // is not brought into the range.
    const Station l = parse_station(std::string(head) + "phase = \"local\"\n" + constants, "l.toml");
    // One row serves both parses: greenwich_to_local is the lag wanted from g, local the one
    // wanted from l. The values are multiples of a quarter, which a float holds exactly, so plain
    // equality is enough.
    struct Want {
        const char* symbol;
        float amplitude, greenwich_to_local, local;
    } wants[] = {{"Sa", 1, 10, 10},        {"K1", 2, 75.25f, 300},  {"M2", 3, 11, 100.5f},
                 {"mu2", 0.5f, 270.5f, 0}, {"M4", 0.25f, 161, -20}, {"2MK6", 0, 90.5f, 359}};
    for (const Want& w : wants) {
        // The rows may spell a symbol otherwise than the text does: M2 finds what was given as m2,
        // and mu2 what was given as μ2.
        const int i = index_of(w.symbol);
        EXPECT_EQ(g.amplitude[i], w.amplitude) << w.symbol;
        EXPECT_EQ(g.phase_lag[i], w.greenwich_to_local) << w.symbol;
        EXPECT_EQ(l.phase_lag[i], w.local) << w.symbol;
    }
    // Constituents not given stay at zero.
    EXPECT_EQ(g.amplitude[index_of("S2")], 0.0f);
    EXPECT_EQ(g.phase_lag[index_of("S2")], 0.0f);
    // The reduction never yields 360 itself.
    EXPECT_EQ(local_phase(-1e-9, 0, 0), 0.0f);
    // 360 + 2 × 180 = 720 is two whole turns and leaves 0. The case before it is about rounding:
    // -1e-9 + 360 is 359.999999999, and the float nearest to that is 360.
    EXPECT_EQ(local_phase(360, 2, 180), 0.0f);
}

TEST(Station, FaultsNameTheFileTheLineAndTheValue) {
    const std::string ok_phase = "phase = \"local\"\n";
    struct Case {
        const char* what;
        // A std::string and not a plain literal, because the last case holds a NUL byte; its piece
        // is built with an explicit length of 4, as it would otherwise end at the NUL.
        std::string text;
        std::vector<std::string> want;  // parts of the message
    } cases[] = {
        {"unknown symbol",
         std::string(head) + ok_phase + "[constituents]\nM2 = [1, 2]\nX9 = [1, 2]\n",
         {"bad.toml:9:", "'X9'", "known symbols: Sa Ssa Mm MSf", "MSK6"}},
        {"duplicate by case",
         std::string(head) + ok_phase + "[constituents]\nM2 = [1, 2]\nm2 = [1, 2]\n",
         {"bad.toml:9:", "'m2'", "twice", "'M2'"}},
        {"duplicate by alias",
         std::string(head) + ok_phase + "[constituents]\nLDA2 = [1, 2]\nlambda2 = [1, 2]\n",
         {"bad.toml:9:", "lambda2", "LDA2"}},
        {"same key twice",
         std::string(head) + ok_phase + "[constituents]\nM2 = [1, 2]\nM2 = [1, 2]\n",
         {"bad.toml:9:", "M2"}},
        {"missing field",
         "name = \"x\"\nlatitude = 1\nmean_level = 0\nunits = \"cm\"\n" + ok_phase + "[constituents]\n",
         {"bad.toml", "missing field 'longitude'"}},
        {"latitude beyond 90",
         "name = \"x\"\nlatitude = [90, 0.5]\nlongitude = 1\nmean_level = 0\nunits = \"cm\"\n" + ok_phase +
             "[constituents]\n",
         {"bad.toml:2:", "[90, 0.5]", "±90"}},
        {"decimal latitude beyond 90",
         "name = \"x\"\nlatitude = -90.01\nlongitude = 1\nmean_level = 0\nunits = \"cm\"\n" + ok_phase +
             "[constituents]\n",
         {"bad.toml:2:", "-90.01"}},
        {"mixed signs",
         "name = \"x\"\nlatitude = [-35, 30]\nlongitude = 1\nmean_level = 0\nunits = \"cm\"\n" + ok_phase +
             "[constituents]\n",
         {"bad.toml:2:", "same sign"}},
        {"negative amplitude",
         std::string(head) + ok_phase + "[constituents]\nK1 = [-0.5, 2]\n",
         {"bad.toml:8:", "K1", "-0.5", "negative"}},
        {"a string for a number",
         std::string(head) + ok_phase + "[constituents]\nK1 = [\"big\", 2]\n",
         {"bad.toml:8:", "K1 amplitude", "'big'"}},
        {"not a number",
         std::string(head) + ok_phase + "[constituents]\nK1 = [1, nan]\n",
         {"bad.toml:8:", "K1 phase", "nan"}},
        {"infinite mean level",
         "name = \"x\"\nlatitude = 1\nlongitude = 1\nmean_level = inf\nunits = \"cm\"\n" + ok_phase +
             "[constituents]\n",
         {"bad.toml:4:", "mean_level", "inf"}},
        {"one number for a pair",
         std::string(head) + ok_phase + "[constituents]\nK1 = 3\n",
         {"bad.toml:8:", "K1", "3"}},
        {"unknown phase reference", std::string(head) + "phase = \"utc\"\n[constituents]\n", {"bad.toml:6:", "'utc'"}},
        {"unknown field", std::string(head) + ok_phase + "depth = 3\n[constituents]\n", {"bad.toml:7:", "'depth'"}},
        {"TOML syntax", std::string(head) + ok_phase + "[constituents]\nK1 = [1, 2\n", {"bad.toml:8:"}},
        // Inputs that lead the TOML library into undefined behaviour: a bare
        // key outside ASCII (refused before parsing), and an echoed array
        // holding a negative value below 1 (printed by our own code).
        {"bare key outside ASCII",
         std::string(head) + "unit\u03bc2 = \"cm\"\n" + ok_phase + "[constituents]\n",
         {"bad.toml:6:", "outside ASCII outside quotes"}},
        {"negative fraction in an echoed array",
         "name = \"x\"\nlatitude = 1\nlongitude = [-0.0144, 39.384]\nmean_level = 0\nunits = \"cm\"\n" + ok_phase +
             "[constituents]\n",
         {"bad.toml:3:", "[-0.0144, 39.384]", "same sign"}},
        {"NUL byte",
         std::string(head) + std::string("# \0\n", 4) + ok_phase + "[constituents]\n",
         {"bad.toml:6:", "NUL"}},
    };
    for (const Case& c : cases) {
        try {
            parse_station(c.text, "bad.toml");
            // Reached only when the parser accepts the text. An exception of another type is not
            // caught here and fails the whole test.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const StationError& e) {
            const std::string message = e.what();
            // A message stays on one line even where the fault is one of TOML syntax; the fuzz
            // harness demands the same.
            EXPECT_EQ(message.find('\n'), std::string::npos) << c.what << ": " << message;
            for (const std::string& part : c.want)
                EXPECT_NE(message.find(part), std::string::npos) << c.what << ": '" << part << "' not in: " << message;
        }
    }
}

// The built-in station must equal the example file exactly, so a change to the constants of one
// has to be made in the other.
TEST(Station, ExamplesParseAndTheBuiltInOneIsApraHarbor) {
    const Station apra = load_station(EBBON_EXAMPLES "/apra-harbor.toml");
    const Station saipan = load_station(EBBON_EXAMPLES "/tanapag-harbor.toml");
    EXPECT_EQ(apra.name, "Apra Harbor, Guam");
    EXPECT_EQ(saipan.name, "Tanapag Harbor, Saipan Island, Marianas");
    const Station& built_in = builtin_station();
    EXPECT_EQ(built_in.name, apra.name);
    EXPECT_EQ(built_in.amplitude, apra.amplitude);
    EXPECT_EQ(built_in.phase_lag, apra.phase_lag);
    // NOAA's 0.72 ft of M2 in centimetres; epoch 291.4 + 2 x 144.6564.
    EXPECT_EQ(apra.amplitude[30], 21.9456f);
    // Index 30 is M2. 291.4 + 289.3128 = 580.7128, less one turn 220.7128. The sum is worked in
    // double and cast to float once at the end; rounding earlier could change the last bit and
    // break the equality.
    EXPECT_EQ(apra.phase_lag[30], static_cast<float>(291.4 + 2 * (144.0 + 39.384 / 60.0) - 360.0));
}

// Equality without tolerance means that the printed numbers must carry enough digits to give the
// same floats again, and that lags already reduced to local ones must not be shifted by the
// longitude a second time.
TEST(Station, TheTemplateReadsBackToTheSameModuleInputs) {
    for (const char* file : {"/apra-harbor.toml", "/tanapag-harbor.toml"}) {
        const Station st = load_station(std::string(EBBON_EXAMPLES) + file);
        const Station back = parse_station(station_to_toml(st), "template");
        EXPECT_EQ(back.name, st.name);
        EXPECT_EQ(back.units, st.units);
        EXPECT_EQ(back.lat_deg, st.lat_deg);
        EXPECT_EQ(back.lat_min, st.lat_min);
        EXPECT_EQ(back.lon_deg, st.lon_deg);
        EXPECT_EQ(back.lon_min, st.lon_min);
        EXPECT_EQ(back.mean_level, st.mean_level);
        for (int i = 0; i < 60; ++i) {
            EXPECT_EQ(back.amplitude[i], st.amplitude[i]) << file << " " << i;
            EXPECT_EQ(back.phase_lag[i], st.phase_lag[i]) << file << " " << i;
        }
    }
}

namespace {

const char* const offset_head =
    "name = \"Creek\"\n"
    "latitude = 40.6\n"
    "longitude = -70.3\n"
    "units = \"ft\"\n"
    "datum = \"Mean Lower Low Water\"\n";

// Resolves every reference to one station, or to an offset station for "chain".
Station resolve(const std::string& key, const std::string& units) {
    // Only the unit's name is replaced and no height is converted; the tests look at nothing but
    // the name.
    Station st = parse_station(std::string(head) + "phase = \"local\"\n[constituents]\n", "ref.toml");
    st.units = units;
    // The shared copy is made before the reference is set, so it has none of its own: the chain is
    // one link long and not a cycle.
    if (key == "chain") st.reference = std::make_shared<const Station>(st);
    // The parser puts the file, the line and the key before this text, which gives "o.toml:6:
    // reference 'missing': no such station".
    if (key == "missing") throw StationError("no such station");
    return st;
}

}  // namespace

TEST(Station, AnOffsetStationNamesItsReferenceAndItsCorrections) {
    const Station st = parse_station(std::string(offset_head) +
                                         "reference = \"T100\"\n[offsets]\n"
                                         "high = [41, 1.2, 0]\nlow = [-49, 1.04, 0.25]\n",
                                     "o.toml", resolve);
    ASSERT_TRUE(st.is_offset());
    EXPECT_EQ(st.reference_key, "T100");
    // resolve starts from a station in cm, so ft here shows that the parser passed on the units of
    // the offset station.
    EXPECT_EQ(st.reference->units, "ft");  // asked for in the offset station's units
    EXPECT_EQ(st.datum, "Mean Lower Low Water");
    EXPECT_EQ(st.offsets.high, (OffsetPair{41, 1.2f, 0.0f}));
    EXPECT_EQ(st.offsets.low, (OffsetPair{-49, 1.04f, 0.25f}));
    // The printed file names its reference only by key, so reading it back needs the resolver
    // again.
    const Station back = parse_station(station_to_toml(st), "printed", resolve);
    EXPECT_EQ(back.offsets.high, st.offsets.high);
    EXPECT_EQ(back.offsets.low, st.offsets.low);
    EXPECT_EQ(back.reference_key, st.reference_key);
    EXPECT_EQ(back.datum, st.datum);

    // Leaves out the low entry, so that each case can add a faulty one or, for the missing field,
    // none.
    const std::string body = "reference = \"T100\"\n[offsets]\nhigh = [41, 1.2, 0]\n";
    const struct {
        const char* what;
        std::string text;
        const char* says;
    } faults[] = {
        {"harmonic field", std::string(offset_head) + "mean_level = 1\n" + body + "low = [0, 1, 0]\n",
         "o.toml:6: field 'mean_level' does not belong to an offset station"},
        {"offsets alone", std::string(head) + "phase = \"local\"\n[offsets]\nhigh = [0, 1, 0]\n",
         "o.toml:7: field 'offsets' needs a 'reference'"},
        {"missing low", std::string(offset_head) + body, "missing field 'offsets.low'"},
        {"fraction of a minute", std::string(offset_head) + body + "low = [0.5, 1, 0]\n", "whole number"},
        {"factor 0", std::string(offset_head) + body + "low = [0, 0, 0]\n", "above 0"},
        {"two numbers", std::string(offset_head) + body + "low = [0, 1]\n", "[minutes to add, height factor"},
        {"unknown reference",
         std::string(offset_head) + "reference = \"missing\"\n[offsets]\nhigh = [0, 1, 0]\nlow = [0, 1, 0]\n",
         "o.toml:6: reference 'missing': no such station"},
        {"offset of an offset",
         std::string(offset_head) + "reference = \"chain\"\n[offsets]\nhigh = [0, 1, 0]\nlow = [0, 1, 0]\n",
         "an offset station itself"},
    };
    // A single fragment is looked for in each message; those that begin with o.toml also fix the
    // line.
    for (const auto& f : faults) {
        try {
            parse_station(f.text, "o.toml", resolve);
            ADD_FAILURE() << f.what << ": no error";
        } catch (const StationError& e) {
            EXPECT_NE(std::string(e.what()).find(f.says), std::string::npos) << f.what << ": " << e.what();
        }
    }
}

// The counterpart of the refused bare key: Greek letters are accepted in double-quoted and
// single-quoted keys and in comments, and the values are then found under the ASCII names.
TEST(Station, TextOutsideAsciiIsFineInQuotesAndComments) {
    const Station st = parse_station(std::string(head) +
                                         "phase = \"local\"  # référence locale\n[constituents]\n"
                                         "\"σ1\" = [1, 2]  # σ1, 12.9°/h\n'ρ1' = [3, 4]\n",
                                     "greek.toml");
    EXPECT_EQ(st.amplitude[index_of("sigma1")], 1.0f);
    EXPECT_EQ(st.amplitude[index_of("rho1")], 3.0f);
}

// The seeds of the station-file fuzzer, among them the inputs that led the
// TOML library into undefined behaviour: each parses, or fails with a
// station error, and what parses prints as a file that reads back the same.
// Under the sanitizers (the library compiled in) this shows the parser
// kept clear of them.
TEST(Station, FuzzSeedsParseOrFailCleanlyAndPrintBackTheSame) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EBBON_HOST_TEST_DATA "/../fuzz/station_corpus")) {
        ++files;
        // Read outside the try, so an error in reading a seed fails the test and does not pass for
        // a parse error.
        const std::string text = read_station_file(entry.path().string());
        Station st;
        try {
            // No resolver is given, so a seed that describes an offset station ends in the catch
            // below.
            st = parse_station(text, entry.path().filename().string());
        } catch (const StationError& e) {
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
            continue;
        }
        const std::string printed = station_to_toml(st);
        // This parse is outside the try as well: once a text was accepted, an error on its printed
        // form is a failure. Comparing the two printings covers all the fields that are printed.
        EXPECT_EQ(station_to_toml(parse_station(printed, "printed")), printed) << entry.path();
    }
    // Without a lower bound, an empty directory would pass with nothing checked.
    EXPECT_GE(files, 8);
}
