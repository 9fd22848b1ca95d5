// A small tide database (neaps.tcdb layout) for the tests and the fuzz
// harness.
#pragma once

#include <cstdint>
#include <string>

struct TideDatabaseFixture {
    bool sorted = true;          // stations in id order
    std::uint16_t bad_name = 0;  // the first constituent's name index
};

// Three stations: a reference tide station under a non-commercial licence
// (ticon/aberdeen-abe-gbr-bodc), a subordinate of it (noaa/1610367) and a
// current station (chs-active-pass).
std::string tide_database_fixture(TideDatabaseFixture options = {});
