#include <gtest/gtest.h>

#include <vector>

#include "ebbon_host/extremes.hpp"

using namespace ebbon_host;

namespace {

struct Found {
    std::size_t index;
    TideKind kind;
    bool operator==(const Found&) const = default;
};

std::vector<Found> found(const std::vector<float>& h, std::size_t first, std::size_t last) {
    std::vector<Found> out;
    for (const Extreme& e : find_extremes(h, first, last)) {
        EXPECT_EQ(e.height, h[e.index]);
        out.push_back({e.index, e.kind});
    }
    return out;
}

}  // namespace

TEST(Extremes, RunsOfEqualHeightsCountOnceAtTheirMiddle) {
    const auto H = TideKind::high, L = TideKind::low;
    struct Case {
        const char* what;
        std::vector<float> heights;
        std::vector<Found> want;
    } cases[] = {
        {"single peak and trough", {0, 1, 2, 1, 0, -1, 0}, {{2, H}, {5, L}}},
        {"odd run: the middle", {0, 2, 2, 2, 0}, {{2, H}}},
        {"even run: the earlier middle", {0, 2, 2, 2, 2, 0}, {{2, H}}},
        {"run of two: its first", {3, 1, 1, 3}, {{1, L}}},
        {"a step is no extreme", {0, 1, 1, 2, 2, 3}, {}},
        {"a shoulder is no extreme", {3, 2, 2, 1, 0}, {}},
        {"a high and a low run in turn", {0, 2, 2, 1, 1, 3}, {{1, H}, {3, L}}},
        {"monotonic", {1, 2, 3, 4}, {}},
        {"flat", {1, 1, 1, 1}, {}},
        {"a run touching an end is not decided", {2, 2, 1, 0, 0}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.heights, 0, c.heights.size()), c.want) << c.what;
}

TEST(Extremes, OnlyExtremesInsideTheRangeAreReportedUsingNeighboursOutsideIt) {
    // Three "days" of four samples: a high at the first sample of the middle
    // day and a low at its last, each seen only with the other days.
    const std::vector<float> h{0, 1, 2, 3, /**/ 4, 3, 2, 1, /**/ 2, 3, 4, 5};
    const auto H = TideKind::high, L = TideKind::low;
    EXPECT_EQ(found(h, 4, 8), (std::vector<Found>{{4, H}, {7, L}}));
    EXPECT_EQ(found(h, 5, 7), (std::vector<Found>{}));
    // A plateau from 3 to 6 has its middle (4) inside [4, 8), though it starts before.
    const std::vector<float> p{0, 1, 2, 5, 5, 5, 5, 1, 0, 0, 2, 3};
    EXPECT_EQ(found(p, 4, 8), (std::vector<Found>{{4, H}}));
    EXPECT_EQ(found(p, 5, 8), (std::vector<Found>{}));
}
