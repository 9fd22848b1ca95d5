// The shared library as a host loads it: one export, called through dlsym.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "ebbon.h"

namespace {

using ebbon_fn = void (*)(const ebbon_date *, ebbon_station *, const float *, const float *, float *);

// A failed load is recorded here without ending the test, and the null handle is still returned,
// so each caller asserts on it before using dlsym. RTLD_NOW makes an unresolved symbol fail at
// this point, not at the first call.
void *open_library() {
    void *handle = dlopen(EBBON_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle;
}

}  // namespace

TEST(shared_library, s2_day_through_dlsym) {
    void *handle = open_library();
    ASSERT_NE(handle, nullptr);
    auto fn = reinterpret_cast<ebbon_fn>(dlsym(handle, "ebbon"));
    ASSERT_NE(fn, nullptr);
    const ebbon_date date{2024, 3, 1};
    ebbon_station station{35.0f, 30.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float amplitudes[60] = {}, lags[60] = {}, heights[1440];
    amplitudes[35] = 1.0f;  // S2
    fn(&date, &station, amplitudes, lags, heights);
    // S2 turns 30 degrees an hour, so with lag 0 and mean level 0 the height is cos 0 = 1 at
    // 00:00, cos 180 = -1 at minute 360 and 1 again at 720.
    EXPECT_EQ(heights[0], 1.0f);
    EXPECT_EQ(heights[360], -1.0f);
    EXPECT_EQ(heights[720], 1.0f);
    EXPECT_GT(station.sunrise, 300.0f);
    EXPECT_LT(station.sunset, 1140.0f);
    dlclose(handle);
}

TEST(shared_library, internal_routines_are_not_exported) {
    void *handle = open_library();
    ASSERT_NE(handle, nullptr);
    // C++ names are looked up in mangled form, as the symbol table would hold them; the last two
    // are plain spellings.
    for (const char *name : {"_ZN2eb14compute_speedsEv", "_ZN2eb5speedE", "_ZN2eb9sun_timesEPKiS1_S1_PKdS3_PfS4_",
                             "compute_speeds", "speed"}) {
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    }
    dlclose(handle);
}
