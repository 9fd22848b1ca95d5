#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ebbon_host/extremes.hpp"

using namespace ebbon_host;

namespace {

struct Found {
    std::size_t index;
    TideKind kind;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
    *os << "{" << f.index << ", " << (f.kind == TideKind::high ? "high" : "low") << "}";
}

std::vector<Found> found(const std::vector<float>& h, std::size_t first, std::size_t last, const RateOfChange& rate) {
    std::vector<Found> out;
    for (const Extreme& e : find_extremes(h, first, last, rate)) {
        EXPECT_EQ(e.height, h[e.index]);
        out.push_back({e.index, e.kind});
    }
    return out;
}

const auto H = TideKind::high, L = TideKind::low;

}  // namespace

// A flat high water sampled as floats, with a step down where two pieces of
// the curve are joined (at minute 9) and a rounding plateau: the turning
// points of the series (high 8, low 9, high 10) are not the curve's one high
// at 10.2, reported at minute 10.
TEST(Extremes, StepsAndPlateausOfTheSeriesMakeNoExtremes) {
    auto curve = [](double x) { return 1 - 1e-3 * (x - 10.2) * (x - 10.2); };
    const RateOfChange rate = [](double x) { return -2e-3 * (x - 10.2) * 60; };
    std::vector<float> h;
    for (int m = 0; m < 21; ++m) h.push_back(float(curve(m) - (m >= 9 ? 4e-3 : 0)));
    ASSERT_GT(h[8], h[9]);  // the series' own false pair
    ASSERT_LT(h[9], h[10]);
    EXPECT_EQ(found(h, 0, h.size(), rate), (std::vector<Found>{{10, H}}));
    // Equal heights around the high: one extreme, where the rate says.
    const std::vector<float> plateau{0.5f, 0.8f, 0.83f, 0.83f, 0.82999f, 0.83f, 0.83f, 0.8f, 0.5f};
    EXPECT_EQ(found(plateau, 0, plateau.size(), [](double x) { return 4.4 - x; }), (std::vector<Found>{{4, H}}));
}

// The minute nearest the sign change, by the rate's sign half a minute
// after the last minute before it (a tie goes to the earlier minute); only
// those in [first, last); a rate of 0 takes no side.
TEST(Extremes, EachSignChangeOfTheRateIsOneExtremeAtItsNearestMinute) {
    const std::vector<float> flat(20, 0.0f);  // the rate is looked at everywhere
    auto line = [](double root, double sign) { return RateOfChange([=](double x) { return sign * (root - x); }); };
    struct Case {
        const char* what;
        RateOfChange rate;
        std::size_t first, last;
        std::vector<Found> want;
    } cases[] = {
        {"nearer the earlier minute", line(10.2, 1), 0, 20, {{10, H}}},
        {"nearer the later minute", line(10.7, 1), 0, 20, {{11, H}}},
        {"half way: the earlier", line(10.5, 1), 0, 20, {{10, H}}},
        {"on a minute", line(10, -1), 0, 20, {{10, L}}},
        {"a low", line(3.4, -1), 0, 20, {{3, L}}},
        {"outside [first, last)", line(10.2, 1), 11, 20, {}},
        {"at last - 1", line(10.2, 1), 0, 11, {{10, H}}},
        {"high and low in turn", [](double x) { return std::sin(x / 2); }, 0, 20, {{6, H}, {13, L}, {19, H}}},
        {"rate 0 between: its middle", [](double x) { return x < 5   ? 1.0
                                                             : x > 8 ? -1.0
                                                                     : 0.0; }, 0, 20, {{6, H}}},
        {"rate 0 inside one sign", [](double x) { return x > 5 && x < 8 ? 0.0 : 1.0; }, 0, 20, {}},
        {"rate 0 throughout", [](double) { return 0.0; }, 0, 20, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(flat, c.first, c.last, c.rate), c.want) << c.what;
}

// The heights only spare looking at the rate where they rise or fall at
// every minute: a curve of several periods with a small step every 1440
// minutes and float rounding gives the same extremes as a series that
// makes the rate be looked at everywhere.
TEST(Extremes, TheHeightsOnlySpareLookingAtTheRate) {
    auto curve = [](double m, int piece) {
        const double t = m / 60;
        return 0.3 * std::cos(0.2529 * t + 0.1 * piece) + 0.3 * std::cos(0.2625 * t + 1) +
               0.6 * std::cos(0.5059 * t - 0.5) + 0.1 * std::cos(1.0118 * t + 2) + 1e-5 * piece;
    };
    const RateOfChange rate = [](double m) {
        const double t = m / 60;
        const int piece = int(m / 1440);
        return -0.3 * 0.2529 * std::sin(0.2529 * t + 0.1 * piece) - 0.3 * 0.2625 * std::sin(0.2625 * t + 1) -
               0.6 * 0.5059 * std::sin(0.5059 * t - 0.5) - 0.1 * 1.0118 * std::sin(1.0118 * t + 2);
    };
    std::vector<float> h;
    for (int m = 0; m < 40 * 1440; ++m) h.push_back(float(curve(m, m / 1440)));
    const std::vector<float> flat(h.size(), 0.0f);
    const std::vector<Found> want = found(flat, 0, h.size(), rate);
    EXPECT_GT(want.size(), 100u);
    EXPECT_EQ(found(h, 0, h.size(), rate), want);
}
