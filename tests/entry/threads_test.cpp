// Calls from 8 threads at once, each on station-days of its own, give the
// bits of the same calls made one after another: a call's working tables are
// its own.  The sanitizer stage also runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "ebbon.h"
#include "support/module_test.h"

namespace {

using test_support::float_bits;
using test_support::full_day;

constexpr int thread_count = 8;
constexpr int days_per_thread = 3;
constexpr int rounds = 2;

// A different date, station and set of constants for each thread and day.
full_day station_day(int thread, int k) {
    full_day d;
    const int n = thread * days_per_thread + k;
    d.date = {1990 + 3 * n, 1 + n % 12, 1 + (7 * n) % 28};
    d.station = {static_cast<float>(-70 + 6 * n),
                 static_cast<float>(n % 60),
                 static_cast<float>(-179 + 15 * n),
                 static_cast<float>(-(n % 60)),
                 static_cast<float>(10 * n),
                 0.0f,
                 0.0f};
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        d.amplitudes[i] = static_cast<float>((i * 7 + n) % 11) * 0.25f;
        d.phase_lags[i] = static_cast<float>((i * 37 + 11 * n) % 360);
    }
    return d;
}

bool same_bits(const full_day &got, const full_day &want, int thread, int k) {
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        if (float_bits(got.heights[m]) != float_bits(want.heights[m])) {
            std::printf("thread %d day %d minute %d: got %.9g, want %.9g\n", thread, k, m, got.heights[m],
                        want.heights[m]);
            return false;
        }
    }
    if (float_bits(got.station.sunrise) != float_bits(want.station.sunrise) ||
        float_bits(got.station.sunset) != float_bits(want.station.sunset)) {
        std::printf("thread %d day %d: sunrise %.9g sunset %.9g, want %.9g %.9g\n", thread, k, got.station.sunrise,
                    got.station.sunset, want.station.sunrise, want.station.sunset);
        return false;
    }
    return true;
}

// The threads' common start: each waits until all `count` have arrived.
// The count, its test, the sleep and the last arrival's notify are all under
// one mutex, so the notify cannot fall between another thread's test of the
// count and its sleep.  (The std::latch of mingw-w64's libstdc++ 12 can lose
// that wake-up, and under a busy wine server a thread then waits for ever.)
class start_barrier {
public:
    explicit start_barrier(int count) : waiting_(count) {}

    void arrive_and_wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) {
            all_arrived_.notify_all();
            return;
        }
        all_arrived_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_arrived_;
    int waiting_;
};

}  // namespace

TEST(ebbon_threads, concurrent_calls_give_the_serial_bits) {
    std::vector<full_day> serial;
    for (int t = 0; t < thread_count; ++t) {
        for (int k = 0; k < days_per_thread; ++k) {
            serial.push_back(station_day(t, k));
            serial.back().run();
        }
    }
    // Each thread's outputs live in its own blocks; the results are checked
    // after every thread has joined.
    std::vector<full_day> concurrent(serial.size() * rounds);
    start_barrier start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([t, &concurrent, &start] {
            start.arrive_and_wait();
            for (int r = 0; r < rounds; ++r) {
                for (int k = 0; k < days_per_thread; ++k) {
                    full_day &d = concurrent[(r * thread_count + t) * days_per_thread + k];
                    d = station_day(t, k);
                    d.run();
                }
            }
        });
    }
    for (std::thread &th : threads) th.join();
    int bad = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int t = 0; t < thread_count; ++t) {
            for (int k = 0; k < days_per_thread; ++k) {
                const full_day &got = concurrent[(r * thread_count + t) * days_per_thread + k];
                bad += !same_bits(got, serial[t * days_per_thread + k], t, k);
            }
        }
    }
    EXPECT_EQ(bad, 0);
}
