// libFuzzer harness of the harmonics index read from the cache directory:
// any bytes as the index of the test fixture's harmonics file, first as the
// whole index file, then as its contents inside a header made for the
// fixture as it is (its key, the contents' size and checksum), as a forger
// would make it.  Decoding must return nothing or a part; an index that
// decodes is loaded as the program loads it, and the stations it gives,
// listed and converted, may raise StationError and nothing else: no crash,
// no sanitizer report, no other exception.
//
// EBBON_HARMONICS_INDEX_SEEDS=DIR writes the seeds into DIR and exits: the
// contents of the fixture's index, and cuts of it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/harmonics_cache.hpp"
#include "ebbon_host/report.hpp"
#include "tcd_fixture.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

struct Setting {
    fs::path dir;
    std::string fixture, index;
    HarmonicsFileKey key;
};

// The fixture's file and the cache directory, made once.
const Setting& setting() {
    static const Setting s = [] {
        Setting t;
        t.dir = fs::temp_directory_path() / fmt::format("ebbon-harmonics-index-fuzz-{}", ::getpid());
        fs::create_directories(t.dir);
        t.fixture = (t.dir / "fixture.tcd").string();
        testing_fixture::write_fixture(t.fixture);
        ::setenv("XDG_CACHE_HOME", (t.dir / "cache").c_str(), 1);
        ::unsetenv("EBBON_CACHE");
        t.key = *harmonics_file_key(t.fixture);
        t.index = harmonics_cache_path(t.key.path);
        fs::create_directories(fs::path(t.index).parent_path());
        return t;
    }();
    return s;
}

// The payload of an index file: what follows its header.
std::string payload_of(const std::string& index) {
    const std::string empty = index_file_bytes(setting().key, "");
    return index.substr(empty.size());
}

// An index that does not decode is passed over, and the file read as the
// harmonics fuzz harness reads files; one that decodes is used.
void load_as_the_program_does(const std::string& index_bytes) {
    if (!decode_harmonics_index(index_bytes, setting().key)) return;
    std::ofstream(setting().index, std::ios::binary) << index_bytes;
    const HarmonicsIndex index = HarmonicsIndex::load_cached({setting().fixture});
    Buffer out;
    write_stations(out, Format::text, list_catalogue(index, nullptr, "", nullptr, 0, std::nullopt, ""));
    for (const HarmonicsStation& st : index.stations()) {
        try {
            (void)convert_station(index, st);
        } catch (const StationError&) {
        }
    }
}

void write_seeds(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string index = encode_harmonics_index(setting().key, HarmonicsIndex::read_part(setting().fixture));
    const std::string payload = payload_of(index);
    int n = 0;
    const auto seed = [&](const std::string& bytes) {
        std::ofstream(dir / fmt::format("seed-{:03}", n++), std::ios::binary) << bytes;
    };
    seed(payload);
    for (const std::size_t cut : {0, 8, 60, 200, 500, 1000})
        if (cut < payload.size()) seed(payload.substr(0, cut));
    std::printf("wrote %d seeds into %s\n", n, dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("EBBON_HARMONICS_INDEX_SEEDS")) {
        write_seeds(dir);
        fs::remove_all(setting().dir);
        std::exit(0);
    }
    std::atexit([] { fs::remove_all(setting().dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    load_as_the_program_does(bytes);
    load_as_the_program_does(index_file_bytes(setting().key, bytes));
    return 0;
}
