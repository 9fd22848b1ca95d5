// libFuzzer harness of the harmonics-file reading: any bytes as a
// harmonics file, read as the program reads one (the checks, then libtcd
// in a child process, then libtcd here).  It must load or throw
// HarmonicsError, nothing else: no crash, no sanitizer report, no other
// exception.  Each input is read twice more, with its header's CRC-32 and
// then also its [END OF FILE] made to fit, as a forger would make them,
// so that mutations reach past those checks to the tables and records.
//
// EBBON_HARMONICS_SEEDS=DIR writes the seeds into DIR and exits: the test
// fixture's file (a whole, valid file), cuts of it, copies with crafted
// header values, and cuts of Debian's file (/usr/share/xtide) with
// crafted headers.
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
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/report.hpp"
#include "tcd_fixture.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_seed = 80000;

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void write_seeds(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string fixture_path = (dir / "fixture.tcd").string();
    testing_fixture::write_fixture(fixture_path);
    const std::string fixture = read_bytes(fixture_path);
    int n = 0;
    const auto seed = [&](const std::string& bytes) {
        write_bytes((dir / fmt::format("seed-{:03}", n++)).string(), bytes.substr(0, max_seed));
    };
    for (const std::size_t cut : {100, 1500, 4096, 4100, 4200, 20000, 40000, 60000, 70000})
        if (cut < fixture.size()) seed(fixture.substr(0, cut));
    const struct {
        const char* key;
        const char* value;
    } values[] = {{"NUMBER OF YEARS", "1000000"},  {"NUMBER OF RECORDS", "4294967295"},
                  {"NUMBER OF RECORDS", "-1"},     {"NUMBER OF RECORDS", "7"},
                  {"CONSTITUENTS", "300"},         {"CONSTITUENTS", "9"},
                  {"LEVEL UNIT TYPES", "1000000"}, {"TZFILE BITS", "16"},
                  {"RECORD SIZE BITS", "8"},       {"SPEED BITS", "31"},
                  {"HEADER SIZE", "8192"},         {"DATUM SIZE", "90"}};
    for (const auto& v : values) seed(testing_fixture::with_header_value(fixture, v.key, v.value));
    const auto installed = harmonics_paths("");
    if (!installed.empty()) {
        const std::string debian = read_bytes(installed.front());
        for (const std::size_t cut : {1600, 4100, 5000, 40000, 80000}) seed(debian.substr(0, cut));
        for (const auto& v : values) seed(testing_fixture::with_header_value(debian, v.key, v.value).substr(0, 8192));
    }
    std::printf("wrote %d seeds and fixture.tcd into %s\n", n, dir.c_str());
}

std::string input_path() {
    static const std::string path =
        (fs::temp_directory_path() / fmt::format("ebbon-harmonics-fuzz-{}.tcd", ::getpid())).string();
    return path;
}

void read_as_the_program_does(const std::string& bytes) {
    write_bytes(input_path(), bytes);
    try {
        const HarmonicsIndex index = HarmonicsIndex::load({input_path()});
        Buffer out;
        write_stations(out, Format::text, list_catalogue(index, nullptr, "", nullptr, 0, std::nullopt, ""));
    } catch (const HarmonicsError&) {
    }
    fs::remove(input_path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("EBBON_HARMONICS_SEEDS")) {
        write_seeds(dir);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read_as_the_program_does(bytes);
    if (bytes.size() < 4100) return 0;
    // libtcd's [HEADER SIZE] in both seed files is 4096.
    read_as_the_program_does(testing_fixture::with_header_crc(bytes));
    try {
        read_as_the_program_does(testing_fixture::with_header_value(bytes, "END OF FILE", std::to_string(size)));
    } catch (const std::logic_error&) {  // no [END OF FILE] line in the header
    }
    return 0;
}
