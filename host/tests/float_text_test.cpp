#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ebbon_host/float_text.hpp"

using namespace ebbon_host;

namespace {

// nlohmann's JSON with float numbers, as the commands wrote it before.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

float from_bits(std::uint32_t b) {
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

std::string json_text(float x) {
    char text[32];
    return std::string(text, json_float(text, x));
}

std::string csv_text(float x) {
    char text[32];
    return std::string(text, csv_float(text, x));
}

}  // namespace

TEST(FloatText, FloatsAreWrittenAsFmtAndNlohmannWriteThem) {
    // Whole numbers, both sides of each form's fixed-point limits (1e-4;
    // 1e6 in JSON, 1e16 in CSV) and the float range's ends; floats halfway
    // between two shortest decimals, and floats whose shortest decimal lies
    // on the edge of their rounding interval, where the shortest-digit
    // routines of the two libraries choose differently.
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -47.0f,
                           100.0f,
                           1e-4f,
                           9.99999e-5f,
                           999999.0f,
                           1e6f,
                           1234567.0f,
                           1e15f,
                           1e16f,
                           9.999999e15f,
                           1.2345678e16f,
                           1e-5f,
                           1.5e-5f,
                           0.00012345f,
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           from_bits(0x39800000),
                           from_bits(0x4a00000b),
                           from_bits(0x3cc80000),
                           from_bits(0x4c00000e),
                           from_bits(0x4c000054),
                           41.7576f,
                           26.7089f,
                           8.530734f,
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity()};
    for (const float x : cases) {
        EXPECT_EQ(json_text(x), dumped(Json(x))) << fmt::format("{:.17g}", x);
        EXPECT_EQ(csv_text(x), fmt::format("{}", x)) << fmt::format("{:.17g}", x);
    }
    // A spread of a quarter million bit patterns over all floats (float_text_check
    // tries every one).
    for (std::uint64_t b = 0; b <= 0xffffffffu; b += 16411) {
        const float x = from_bits(std::uint32_t(b));
        ASSERT_EQ(json_text(x), dumped(Json(x))) << fmt::format("0x{:08x} {:.17g}", b, x);
        ASSERT_EQ(csv_text(x), fmt::format("{}", x)) << fmt::format("0x{:08x} {:.17g}", b, x);
    }
}
