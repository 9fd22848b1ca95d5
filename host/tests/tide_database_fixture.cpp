// A small tide database in the package's layout, written with FlatBuffers'
// builder: the tests' fixture and the fuzz harness's seed.
#include "tide_database_fixture.hpp"

#include <vector>

#include "tide_database_generated.h"

// Builds a whole tide database of three stations in memory and returns its bytes. FlatBuffers
// allows no string, vector or table to be made while another table is open, so each station's
// parts are made first, then its StationBuilder is opened, filled and finished. The stations,
// joined by their ids and not by pointers, go into one vector in id order, and the root table
// takes that vector with the lists of names. The options spoil one thing each: the order of the
// ids, or a constituent's index into the names.
std::string tide_database_fixture(TideDatabaseFixture options) {
    using namespace ebbon_tcdb;
    flatbuffers::FlatBufferBuilder b;
    // FlatBuffers fills its buffer from the end towards the front, so this first vector lies last
    // in the bytes, and a file cut by one byte loses part of it. The amounts are exact in binary,
    // so tests can compare them with ==.
    std::vector<Constituent> constituents = {{options.bad_name, 1.25f, 24.5f}, {1, 0.5f, 62.75f}};
    // The first number is an index into datum_names below: LAT 0.0, MSL 2.5, HAT 4.75, HWI 0.375.
    // MSL above LAT is therefore 2.5 - 0.0 = 2.5.
    std::vector<Datum> datums = {{0, 0.0f}, {1, 2.5f}, {2, 4.75f}, {3, 0.375f}};
    const auto ref_constituents = b.CreateVectorOfStructs(constituents);
    const auto ref_datums = b.CreateVectorOfStructs(datums);
    const auto aliases = b.CreateVectorOfStrings({"aberdeen", "aberdeen harbour"});

    const auto reference = [&] {
        const auto id = b.CreateString("ticon/aberdeen-abe-gbr-bodc");
        const auto name = b.CreateString("Aberdeen");
        const auto zone = b.CreateString("Europe/London");
        const auto region = b.CreateString("Scotland");
        const auto country = b.CreateString("United Kingdom");
        const auto code = b.CreateString("GB");
        const auto continent = b.CreateString("Europe");
        const auto chart = b.CreateString("LAT");
        const auto epoch = CreateEpochDirect(b, "2006-05-31", "2025-05-31");
        const auto source = CreateSourceDirect(b, "TICON-4", "aberdeen-abe-gbr-bodc", "https://example.org/t", true);
        const auto license = CreateLicenseDirect(b, "cc-by-nc-4.0", "https://example.org/nc", "no resale", false);
        const auto attribution = b.CreateString("Source: TICON-4. Licensed CC BY-NC 4.0");
        StationBuilder s(b);
        s.add_id(id);
        s.add_name(name);
        s.add_latitude(57.144028);
        s.add_longitude(-2.080222);
        s.add_timezone(zone);
        s.add_region(region);
        s.add_country(country);
        s.add_country_code(code);
        s.add_continent(continent);
        s.add_aliases(aliases);
        s.add_accepted(true);
        s.add_score(85);
        s.add_constituents(ref_constituents);
        s.add_datums(ref_datums);
        s.add_datums_source(DatumsSource::Observed);
        s.add_chart_datum(chart);
        s.add_epoch(epoch);
        s.add_source(source);
        s.add_license(license);
        s.add_attribution(attribution);
        return s.Finish();
    }();
    const auto subordinate = [&] {
        const auto id = b.CreateString("noaa/1610367");
        const auto name = b.CreateString("Ahukini Landing");
        const auto country = b.CreateString("United States");
        const auto code = b.CreateString("US");
        // The reference is given by its id, which must match the first station's exactly for a
        // lookup to find it. Fixed makes 0.25 and -0.125 height differences and not ratios.
        const auto offsets = CreateTideOffsetsDirect(b, "ticon/aberdeen-abe-gbr-bodc", -16, -11,
                                                     HeightOffsetType::Fixed, 0.25f, -0.125f);
        // A null string leaves the notes field out of the table.
        const auto license = CreateLicenseDirect(b, "public domain", "https://example.org/pd", nullptr, true);
        StationBuilder s(b);
        s.add_id(id);
        s.add_name(name);
        s.add_type(StationType::Subordinate);
        s.add_country(country);
        s.add_country_code(code);
        s.add_offsets(offsets);
        s.add_license(license);
        return s.Finish();
    }();
    const auto current = [&] {
        const auto id = b.CreateString("chs-active-pass");
        const auto name = b.CreateString("Active Pass");
        const auto country = b.CreateString("Canada");
        const auto code = b.CreateString("CA");
        // The six flags go with the six numbers before them: false for the given 5 and 1.5, true
        // for the zeros, so that a missing value can be told from a real 0. The station named here
        // is not one of the three.
        const auto offsets = CreateCurrentOffsetsDirect(b, "chs-fulford-harbour", 5, 0, 0, 0, 1.5f, 0, false, true,
                                                        true, true, false, true);
        const auto data = CreateCurrentDirect(b, 210, 0, 0, "chs-fulford-harbour", offsets, nullptr, 0, false, true,
                                              true);
        StationBuilder s(b);
        s.add_id(id);
        s.add_name(name);
        s.add_kind(Kind::Current);
        s.add_country(country);
        s.add_country_code(code);
        s.add_current(data);
        return s.Finish();
    }();
    // Byte order of the ids: chs-..., noaa/..., ticon/...
    std::vector<flatbuffers::Offset<Station>> stations = {current, subordinate, reference};
    // The swap gives ticon, noaa, chs, so the file is still sound FlatBuffers and only the check
    // of the ids can refuse it.
    if (!options.sorted) std::swap(stations[0], stations[2]);
    const auto station_vector = b.CreateVector(stations);
    // The order is part of the data: index 0 is M2 and 1 is S2, so a bad_name of 2 is the first
    // index past the end.
    const auto constituent_names = b.CreateVectorOfStrings({"M2", "S2"});
    const auto datum_names = b.CreateVectorOfStrings({"LAT", "MSL", "HAT", "HWI"});
    const auto version = b.CreateString("0.0.test");
    RootBuilder root(b);
    root.add_version(version);
    root.add_stations(station_vector);
    root.add_constituent_names(constituent_names);
    root.add_datum_names(datum_names);
    FinishRootBuffer(b, root.Finish());
    // The string copies the bytes while the builder still owns them, and takes the length
    // explicitly because the buffer holds zero bytes.
    return {reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize()};
}
