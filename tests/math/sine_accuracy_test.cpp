// The sine kernel against MPFR: error in ulps of the exact result and the
// share of correctly rounded results, over the cosine's argument sets and
// the doubles nearest multiples of pi (where the sine is nearest zero and
// its relative error is hardest to keep).  Fails above 1 ulp, or where
// sin(-x) is not -sin(x) bit for bit.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <vector>

#include "accuracy.h"
#include "cosine_inputs.h"
#include "math/sine.h"

namespace {

using namespace accuracy_check;

accuracy measure(const std::vector<double>& xs, const char* set_name) {
    return measure_unary(eb::sin_kernel, mpfr_sin, -1.0, xs, set_name);
}

TEST(sine_accuracy, within_one_ulp_of_mpfr) {
    using namespace cosine_inputs;
    accuracy total;
    // The nodal factors and the sun: angles of up to a few thousand
    // radians, and small ones down to the subnormals.
    merge(total, measure(uniform(11, 1000000, 4096.0), "uniform |x| < 4096"));
    merge(total, measure(log_uniform(12, 200000, -30, 11), "log-uniform 2^-30 .. 2^12"));
    merge(total, measure(log_uniform(13, 20000, -1023, -31), "subnormal, log-uniform 2^-1022 .. 2^-30"));
    // Near multiples of pi/2 (of pi for the even ones): all up to 4096,
    // then a sample up to 2^20, 4 doubles either side.
    merge(total, measure(neighbours(multiples_of_half_pi(1, 1, 2608), 4), "k*pi/2 +- 4 ulp, x < 4096"));
    merge(total, measure(neighbours(multiples_of_half_pi(2608, 97, 667544), 4), "k*pi/2 +- 4 ulp, x < 2^20"));
    // Remainders either side of 2^-18, where the medium reduction hands
    // over to Payne-Hanek, and smaller ones down to 2^-36.
    std::vector<double> handover;
    for (int e = 18; e <= 36; e += 2) {
        append(handover, multiples_of_half_pi(2, 662, 667544, std::ldexp(1.0, -e)));
        append(handover, multiples_of_half_pi(4, 662, 667544, -std::ldexp(1.0, -e)));
    }
    merge(total, measure(neighbours(handover, 1), "k*pi +- 2^-18 .. 2^-36"));
    // The doubles nearest multiples of pi in every binade and the largest
    // errors found by scanning (sin_worst_cases.txt), and the cosine's
    // worst cases.
    const std::vector<double> by_pi = worst_cases(EBBON_SIN_WORST_CASES);
    ASSERT_GT(by_pi.size(), 2000u) << "cannot read " << EBBON_SIN_WORST_CASES;
    merge(total, measure(neighbours(by_pi, 2), "sine's worst cases +- 2 ulp"));
    const std::vector<double> by_half_pi = worst_cases(EBBON_COS_WORST_CASES);
    ASSERT_GT(by_half_pi.size(), 2000u) << "cannot read " << EBBON_COS_WORST_CASES;
    merge(total, measure(neighbours(by_half_pi, 2), "cosine's worst cases +- 2 ulp"));
    // Far arguments (Payne-Hanek), up to the largest double.
    merge(total, measure(log_uniform(14, 100000, 20, 1023), "log-uniform 2^20 .. 2^1024"));
    report_total(total, 0.8061);  // the largest error found by scanning (sin_worst_cases.txt)
}

// The largest errors found by scanning, each as listed, within the
// rounding of the listed figure.
TEST(sine_accuracy, listed_largest_errors_are_as_measured) {
    const double largest = check_listed_errors(eb::sin_kernel, mpfr_sin, EBBON_SIN_WORST_CASES, 11);
    EXPECT_NEAR(largest, 0.8061, 0.00005);
}

TEST(sine_accuracy, zeros_keep_their_sign_nan_and_infinity_give_nan) {
    EXPECT_EQ(std::bit_cast<uint64_t>(eb::sin_kernel(0.0)), std::bit_cast<uint64_t>(0.0));
    EXPECT_EQ(std::bit_cast<uint64_t>(eb::sin_kernel(-0.0)), std::bit_cast<uint64_t>(-0.0));
    EXPECT_EQ(eb::sin_kernel(4.9e-324), 4.9e-324);
    EXPECT_EQ(eb::sin_kernel(-4.9e-324), -4.9e-324);
    for (double x : {std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_TRUE(std::isnan(eb::sin_kernel(x))) << "x = " << x;
    }
}

}  // namespace
