// Every float written by csv_float and json_float against fmt's "{}" and
// nlohmann's dump: the same text for all of them, or the first that differ.
// A check run by hand (two minutes on six cores):
//   build/linux/host/float_text_check [threads]
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/compile.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ebbon_host/float_text.hpp"

namespace {

// Both writers take a buffer and return the end of what they wrote, so one loop can run either
// pair and get each text's length without a terminating NUL.
struct Form {
    const char* name;
    char* (*ours)(char*, float);
    char* (*theirs)(char*, float);
};

char* fmt_form(char* p, float x) { return fmt::format_to(p, FMT_COMPILE("{}"), x); }
char* nlohmann_form(char* p, float x) {
    // to_chars accepts finite values only, and dump writes null for NaN and the infinities before
    // reaching it, so that step is repeated here.
    if (!std::isfinite(x)) return std::copy_n("null", 4, p);
    return nlohmann::detail::to_chars(p, p + 32, x);
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? unsigned(std::atoi(argv[1])) : 6;
    const Form forms[] = {{"csv_float / fmt", ebbon_host::csv_float, fmt_form},
                          {"json_float / nlohmann", ebbon_host::json_float, nlohmann_form}};
    int status = 0;
    for (const Form& form : forms) {
        std::atomic<std::uint64_t> differ{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                std::uint64_t bad = 0;
                // The threads split the bit patterns by stride: with 6 threads, thread 1 takes 1,
                // 7, 13 and so on. The counter is 64 bits wide because a 32-bit one would wrap and
                // never pass 0xffffffff.
                for (std::uint64_t bits = t; bits <= 0xffffffffu; bits += threads) {
                    const auto b = std::uint32_t(bits);
                    float x;
                    std::memcpy(&x, &b, sizeof x);
                    char want[64], got[64];
                    const std::string_view w(want, std::size_t(form.theirs(want, x) - want));
                    const std::string_view g(got, std::size_t(form.ours(got, x) - got));
                    // bad rises on every mismatch, but each thread prints only its first five, so
                    // 6 threads print at most 30 lines per form.
                    if (w != g && bad++ < 5)
                        std::printf("%s: 0x%08x %.9g: want %.*s, got %.*s\n", form.name, b, double(x), int(w.size()),
                                    w.data(), int(g.size()), g.data());
                }
                differ += bad;
            });
        // The threads hold references to differ and form, so they must finish before the total is
        // read and the loop body ends.
        for (std::thread& t : pool) t.join();
        std::printf("%s: %llu of the 2^32 floats written differently\n", form.name,
                    static_cast<unsigned long long>(differ.load()));
        if (differ != 0) status = 1;
    }
    return status;
}
