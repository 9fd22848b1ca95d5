// The arc tangent kernel against MPFR: error in ulps of the exact result and
// the share of correctly rounded results, in all four quadrants, for ratios
// near 0 and 1, huge and tiny ones, operands at the ends of the double
// range, the hand-overs between the kernel's reductions, and the pairs of
// atan2_worst_cases.txt.  Fails above 1 ulp or where atan2(-y, x) is not
// -atan2(y, x) bit for bit.  The special values (signed zeros, infinities,
// NaN) against MPFR's, which follow C's.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "accuracy.h"
#include "cosine_inputs.h"
#include "math/arctangent.h"
#include "math/arctangent_parts.h"

namespace {

using namespace accuracy_check;
using pair_list = std::vector<std::pair<double, double>>;  // (y, x)

accuracy measure(const pair_list& pairs, const char* set_name) {
    mpfr_ref m;
    mpfr_t y_m, x_m;
    mpfr_inits2(53, y_m, x_m, static_cast<mpfr_ptr>(nullptr));
    accuracy a;
    int reported = 0;
    for (const auto& [y_arg, x_arg] : pairs) {
        const double y = y_arg, x = x_arg;  // captured by the lambda below
        const double got = eb::atan2_kernel(y, x);
        mpfr_set_d(y_m, y, MPFR_RNDN);
        mpfr_set_d(x_m, x, MPFR_RNDN);
        mpfr_atan2(m.exact, y_m, x_m, MPFR_RNDN);
        mpfr_atan2(m.rounded, y_m, x_m, MPFR_RNDN);
        record(
            a, m, got, [y, x] { return "y = " + show(y) + ", x = " + show(x); }, set_name, reported);
        if (std::bit_cast<uint64_t>(eb::atan2_kernel(-y, x)) != std::bit_cast<uint64_t>(-got) && reported < 10) {
            ++reported;
            ADD_FAILURE() << set_name << ": atan2(-y, x) != -atan2(y, x) for y = " << show(y) << ", x = " << show(x);
        }
    }
    mpfr_clears(y_m, x_m, static_cast<mpfr_ptr>(nullptr));
    print(set_name, a);
    return a;
}

// Each pair in all four quadrants: (+-y, +-x).
pair_list four_quadrants(const pair_list& pairs) {
    pair_list out;
    out.reserve(4 * pairs.size());
    for (const auto& [y_arg, x_arg] : pairs) {
        const double y = y_arg, x = x_arg;  // captured by the lambda below
        for (double sy : {1.0, -1.0}) {
            for (double sx : {1.0, -1.0}) {
                out.emplace_back(sy * y, sx * x);
            }
        }
    }
    return out;
}

// Pairs of independent doubles from two argument lists (cosine_inputs.h).
pair_list zip(const std::vector<double>& ys, const std::vector<double>& xs) {
    pair_list out;
    for (size_t i = 0; i < ys.size() && i < xs.size(); ++i) {
        out.emplace_back(ys[i], xs[i]);
    }
    return out;
}

// (y, x) with y/x within a few ulps of the given ratios: x log-uniform in
// 2^-20 .. 2^20, y the doubles within `spread` of x*ratio, and the same
// pairs swapped (ratios 1/ratio).
pair_list near_ratios(const std::vector<double>& ratios, uint64_t seed, int per_ratio, int spread) {
    const std::vector<double> xs = cosine_inputs::log_uniform(seed, per_ratio, -20, 20);
    pair_list out;
    for (double r : ratios) {
        for (double x : xs) {
            const double ax = std::fabs(x);
            for (double y : cosine_inputs::neighbours({ax * r}, spread)) {
                out.emplace_back(y, ax);
                out.emplace_back(ax, y);
            }
        }
    }
    return out;
}

// The pairs of atan2_worst_cases.txt (the first two columns, hex bits).
pair_list worst_pairs() {
    pair_list out;
    cosine_inputs::for_each_case(EBBON_ATAN2_WORST_CASES, [&out](const char* line, bool) {
        char* rest = nullptr;
        const uint64_t y = std::strtoull(line, &rest, 16);
        const uint64_t x = std::strtoull(rest, nullptr, 16);
        out.emplace_back(std::bit_cast<double>(y), std::bit_cast<double>(x));
    });
    return out;
}

TEST(arctangent_accuracy, within_one_ulp_of_mpfr) {
    using namespace cosine_inputs;
    accuracy total;
    // Dense: both operands uniform in [-1, 1), then log-uniform magnitudes
    // of random sign (ratios from 2^-120 to 2^120, every quadrant).
    merge(total, measure(zip(uniform(21, 300000, 1.0), uniform(22, 300000, 1.0)), "uniform [-1, 1)^2"));
    merge(total, measure(zip(log_uniform(23, 300000, -60, 60), log_uniform(24, 300000, -60, 60)),
                         "log-uniform 2^-60 .. 2^60"));
    // Operands anywhere in the double range: subnormal, tiny and huge
    // ratios, the scaling of operands beyond 2^+-512.
    merge(total, measure(zip(log_uniform(25, 100000, -1023, 1023), log_uniform(26, 100000, -1023, 1023)),
                         "log-uniform subnormal .. 2^1024"));
    merge(total,
          measure(zip(log_uniform(27, 50000, 500, 1023), log_uniform(28, 50000, 500, 1023)), "both beyond 2^500"));
    merge(total, measure(zip(log_uniform(29, 50000, -1023, -500), log_uniform(30, 50000, -1023, -500)),
                         "both below 2^-500, subnormal too"));
    // Ratios near 1 (y = x and its neighbours), near the table's hand-overs
    // (2i + 1)/32, and near the short cut for ratios below 2^-60.
    merge(total, measure(four_quadrants(near_ratios({1.0}, 31, 4000, 4)), "|y/x| within 4 ulp of 1"));
    std::vector<double> handovers;
    for (int i = 0; i < 16; ++i) {
        handovers.push_back((2 * i + 1) / 32.0);
    }
    merge(total, measure(four_quadrants(near_ratios(handovers, 32, 250, 2)), "|y/x| near (2i + 1)/32"));
    merge(total, measure(four_quadrants(near_ratios({eb::atan_tiny_ratio, 0x1p-30, 0x1p-1000}, 33, 1000, 2)),
                         "|y/x| near 2^-60, 2^-30, 2^-1000"));
    const pair_list worst = worst_pairs();
    ASSERT_GE(worst.size(), 512u) << "cannot read " << EBBON_ATAN2_WORST_CASES;
    merge(total, measure(four_quadrants(worst), "nearest a midpoint (worst cases)"));
    report_total(total);
}

// atan(i/16) = hi + lo: hi rounded to nearest, lo the rest rounded.
TEST(arctangent_constants, table_and_multiples_of_pi_match_mpfr) {
    mpfr_t v, d;
    mpfr_inits2(300, v, d, static_cast<mpfr_ptr>(nullptr));
    for (int i = 1; i <= 16; ++i) {
        mpfr_set_si(v, i, MPFR_RNDN);
        mpfr_div_ui(v, v, 16, MPFR_RNDN);
        mpfr_atan(v, v, MPFR_RNDN);
        EXPECT_EQ(eb::atan_sixteenths[i - 1].hi, mpfr_get_d(v, MPFR_RNDN)) << "i = " << i;
        mpfr_sub_d(d, v, eb::atan_sixteenths[i - 1].hi, MPFR_RNDN);
        EXPECT_EQ(eb::atan_sixteenths[i - 1].lo, mpfr_get_d(d, MPFR_RNDN)) << "i = " << i;
    }
    const struct {
        double hi, lo;
        long num, den;
    } multiples[] = {
        {eb::atan_pi_hi, eb::atan_pi_lo, 1, 1},
        {eb::atan_pio2_hi, eb::atan_pio2_lo, 1, 2},
        {eb::atan_pio4, 0.0, 1, 4},
        {eb::atan_3pio4, 0.0, 3, 4},
    };
    for (const auto& k : multiples) {
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_si(v, v, k.num, MPFR_RNDN);
        mpfr_div_si(v, v, k.den, MPFR_RNDN);
        EXPECT_EQ(k.hi, mpfr_get_d(v, MPFR_RNDN)) << k.num << "pi/" << k.den;
        if (k.lo != 0.0) {
            mpfr_sub_d(d, v, k.hi, MPFR_RNDN);
            EXPECT_EQ(k.lo, mpfr_get_d(d, MPFR_RNDN)) << k.num << "pi/" << k.den;
        }
    }
    mpfr_clears(v, d, static_cast<mpfr_ptr>(nullptr));
}

// Signed zeros, infinities and NaN, each pair against mpfr_atan2 (which
// gives C's values) bit for bit; NaN for any NaN operand.
TEST(arctangent_accuracy, special_values_as_c) {
    const double inf = HUGE_VAL;
    const double values[] = {0.0,  -0.0,        inf, -inf, 1.0, -1.0, 4.9e-324, -4.9e-324, 1.7976931348623157e308,
                             -2.5, std::nan("")};
    mpfr_t y_m, x_m, r;
    mpfr_inits2(53, y_m, x_m, r, static_cast<mpfr_ptr>(nullptr));
    int checked = 0;
    for (double y : values) {
        for (double x : values) {
            const bool special = y == 0.0 || x == 0.0 || std::isinf(y) || std::isinf(x) || std::isnan(y) ||
                                 std::isnan(x);
            if (!special) {
                continue;
            }
            ++checked;
            const double got = eb::atan2_kernel(y, x);
            if (std::isnan(y) || std::isnan(x)) {
                EXPECT_TRUE(std::isnan(got)) << "y = " << y << ", x = " << x;
                continue;
            }
            mpfr_set_d(y_m, y, MPFR_RNDN);
            mpfr_set_d(x_m, x, MPFR_RNDN);
            mpfr_atan2(r, y_m, x_m, MPFR_RNDN);
            const double want = mpfr_get_d(r, MPFR_RNDN);
            EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
                << "atan2(" << y << ", " << x << "): got " << show(got) << ", want " << show(want);
        }
    }
    EXPECT_EQ(checked, 11 * 11 - 6 * 6);
    mpfr_clears(y_m, x_m, r, static_cast<mpfr_ptr>(nullptr));
}

}  // namespace
