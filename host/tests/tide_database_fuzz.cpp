// libFuzzer harness of the tide database's reading: any bytes as a tide
// database file.  They must load or throw TideDatabaseError, nothing else;
// a database that loads must then decode every station and its reference
// without a crash or a sanitizer report.
//
// EBBON_TIDE_DATABASE_SEEDS=DIR writes the seeds into DIR and exits: the
// test fixture's database (whole and valid) and cuts of it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ebbon_host/tide_database.hpp"
#include "tide_database_fixture.hpp"

using namespace ebbon_host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("EBBON_TIDE_DATABASE_SEEDS")) {
        std::filesystem::create_directories(dir);
        const std::string whole = tide_database_fixture();
        for (std::size_t cut : {whole.size(), whole.size() - 1, whole.size() / 2, std::size_t(8)})
            std::ofstream(std::filesystem::path(dir) / ("fixture-" + std::to_string(cut)), std::ios::binary)
                << whole.substr(0, cut);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto db = TideDatabase::from_bytes(std::string(reinterpret_cast<const char*>(data), size), "input");
        for (std::size_t i = 0; i < db.size(); ++i) {
            const auto station = db.station(i);
            if (db.index_of(station.id) != i) std::abort();
            (void)db.reference_of(station);
            for (const auto& d : station.datums) (void)station.msl_above(d.name);
        }
    } catch (const TideDatabaseError&) {
    }
    return 0;
}
