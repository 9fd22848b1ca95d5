// Every finite float written by json_float and by nlohmann's dump: the
// same text for all of them, or the first that differ.  A check run by hand
// (a minute on six cores): json_float_check [threads].
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_writer.hpp"

// Splits all 32-bit patterns among the threads by stride, formats each finite one both ways into
// local buffers and compares the bytes. Threads share just the two atomic totals, which decide the
// exit status once all have joined.
int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? unsigned(std::atoi(argv[1])) : 6;
    std::atomic<std::uint64_t> finite{0}, differ{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            std::uint64_t seen = 0, bad = 0;
            // The counter is 64-bit so that stepping past 0xffffffff ends the loop; a 32-bit one
            // would wrap and never finish. With 6 threads, thread 3 takes 3, 9, 15 and so on up to
            // 0xffffffff.
            for (std::uint64_t bits = t; bits <= 0xffffffffu; bits += threads) {
                const auto b = std::uint32_t(bits);
                float x;
                std::memcpy(&x, &b, sizeof x);
                // Drops infinities and NaNs, 2 * 2^23 patterns, which leaves 4278190080 to
                // compare.
                if (!std::isfinite(x)) continue;
                ++seen;
                char want[64], got[64];
                const char* want_end = nlohmann::detail::to_chars(want, want + sizeof want, x);
                const char* got_end = ebbon_cli::json_float(got, x);
                if (std::string_view(want, std::size_t(want_end - want)) != std::string_view(got, std::size_t(got_end - got))) {
                    // The limit is per thread, so six threads print at most 30 lines, while bad
                    // keeps counting.
                    if (bad++ < 5)
                        std::printf("0x%08x %.9g: nlohmann %.*s, json_float %.*s\n", b, double(x), int(want_end - want), want,
                                    int(got_end - got), got);
                }
            }
            finite += seen;
            differ += bad;
        });
    for (std::thread& t : pool) t.join();
    std::printf("%llu finite floats, %llu written differently\n", static_cast<unsigned long long>(finite.load()),
                static_cast<unsigned long long>(differ.load()));
    return differ == 0 ? 0 : 1;
}
