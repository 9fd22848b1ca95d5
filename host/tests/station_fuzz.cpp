// libFuzzer harness of the station-file parser: any bytes as a station
// file.  What parses must print (ebbon station) as a file that parses back
// to the same module inputs, bit for bit, and prints the same again.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ebbon_host/station.hpp"

using namespace ebbon_host;

namespace {

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

[[noreturn]] void fault(const char* what, const std::string& printed) {
    std::fprintf(stderr, "station_fuzz: %s\n--- printed:\n%s\n", what, printed.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Station st;
    try {
        st = parse_station(text, "fuzz.toml");  // no resolver: an offset station is an error
    } catch (const StationError& e) {
        if (std::string_view(e.what()).find('\n') != std::string_view::npos) fault("a message of two lines", e.what());
        return 0;
    }
    const std::string printed = station_to_toml(st);
    Station back;
    try {
        back = parse_station(printed, "printed.toml");
    } catch (const StationError& e) {
        fault(e.what(), printed);
    }
    if (back.name != st.name || back.units != st.units || back.datum != st.datum || back.zone != st.zone)
        fault("a text field changed", printed);
    for (const auto& [a, b] :
         {std::pair{st.lat_deg, back.lat_deg}, std::pair{st.lat_min, back.lat_min}, std::pair{st.lon_deg, back.lon_deg},
          std::pair{st.lon_min, back.lon_min}, std::pair{st.mean_level, back.mean_level}})
        if (!same_bits(a, b)) fault("a position or the mean level changed", printed);
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i)
        if (!same_bits(st.amplitude[i], back.amplitude[i]) || !same_bits(st.phase_lag[i], back.phase_lag[i]))
            fault("a constituent changed", printed);
    if (station_to_toml(back) != printed) fault("the second printing differs", printed);
    return 0;
}
