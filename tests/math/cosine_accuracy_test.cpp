// The cosine kernel against MPFR: error in units in the last place of the
// exact result, and the share of results equal to the correctly rounded
// double.  Fails above 1 ulp.  Also checks the reduction constants and the
// table of 2/pi bits against MPFR.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "accuracy.h"
#include "cosine_inputs.h"
#include "math/cosine.h"
#include "math/cosine_lanes.h"
#include "math/cosine_parts.h"

namespace {

using namespace accuracy_check;

accuracy measure(const std::vector<double>& xs, const char* set_name) {
    return measure_unary(eb::cos_kernel, mpfr_cos, 1.0, xs, set_name);
}

TEST(cosine_accuracy, within_one_ulp_of_mpfr) {
    using namespace cosine_inputs;
    accuracy total;
    // The synthesis: angles of a few thousand radians either side of zero,
    // and small ones near the start of the series.
    merge(total, measure(uniform(1, 1000000, 4096.0), "uniform |x| < 4096"));
    merge(total, measure(log_uniform(2, 200000, -30, 11), "log-uniform 2^-30 .. 2^12"));
    // Near multiples of pi/2: all of them up to 4096, then a sample of the
    // medium range up to 2^20, each with 4 doubles either side.
    merge(total, measure(neighbours(multiples_of_half_pi(1, 1, 2608), 4), "k*pi/2 +- 4 ulp, x < 4096"));
    merge(total, measure(neighbours(multiples_of_half_pi(2608, 97, 667544), 4), "k*pi/2 +- 4 ulp, x < 2^20"));
    // Remainders either side of 2^-18, where the medium reduction hands
    // over to Payne-Hanek, and smaller ones down to 2^-36.
    std::vector<double> handover;
    for (double offset : {0x1.002p-18, 0x1.0p-18, 0x1.ffcp-19}) {
        append(handover, multiples_of_half_pi(1, 331, 667544, offset));
        append(handover, multiples_of_half_pi(2, 331, 667544, -offset));
    }
    for (int e = 20; e <= 36; e += 2) {
        append(handover, multiples_of_half_pi(1, 331, 667544, std::ldexp(1.0, -e)));
        append(handover, multiples_of_half_pi(2, 331, 667544, -std::ldexp(1.0, -e)));
    }
    merge(total, measure(handover, "k*pi/2 +- 2^-18 .. 2^-36"));
    std::vector<double> worst = worst_cases(EBBON_COS_WORST_CASES);
    ASSERT_GT(worst.size(), 2000u) << "cannot read " << EBBON_COS_WORST_CASES;
    merge(total, measure(neighbours(worst, 2), "worst reduction cases +- 2 ulp"));
    // Far arguments (Payne-Hanek), up to 1e300 and the largest double.
    merge(total, measure(log_uniform(3, 100000, 20, 996), "log-uniform 2^20 .. 1e300"));
    merge(total, measure(neighbours({1048576.0, 1.7976931348623157e308, 1e300}, 8), "2^20, 1e300, max +- 8 ulp"));
    report_total(total, 0.7982);  // the largest error found by scanning (cos_worst_cases.txt)
}

// The largest errors found by scanning, each as listed (0.7739 ulp at
// 2435.528835022264 among them), within the rounding of the listed figure.
TEST(cosine_accuracy, listed_largest_errors_are_as_measured) {
    const double largest = check_listed_errors(eb::cos_kernel, mpfr_cos, EBBON_COS_WORST_CASES, 9);
    EXPECT_NEAR(largest, 0.7982, 0.00005);
}

// The medium reduction alone: where it is taken, hi + lo against
// x - n*pi/2 in MPFR (n from the low bits of the shifted product), within
// the stated bounds of 2^-76 relative for |x| < 4096 and 2^-68 up to 2^20.
// A wrong constant or a step that is not exact shows here long before it
// moves a cosine by a visible fraction of an ulp.
TEST(cosine_reduction, medium_remainder_within_bound) {
    using namespace cosine_inputs;
    struct argument_set {
        const char* name;
        std::vector<double> xs;
        double bound;
    };
    // Remainders just above the hand-over at 2^-18, and larger ones.
    std::vector<double> near_small, near_large;
    for (double offset : {0x1.002p-18, -0x1.002p-18, 0x1.0p-12, -0x1.0p-6}) {
        append(near_small, multiples_of_half_pi(1, 1, 2608, offset));
        append(near_large, multiples_of_half_pi(2609, 89, 667544, offset));
    }
    const argument_set sets[] = {
        {"uniform |x| < 4096", uniform(5, 200000, 4096.0), 0x1p-76},
        {"near k*pi/2, x < 4096", near_small, 0x1p-76},
        {"uniform |x| < 2^20", uniform(6, 200000, 1048576.0), 0x1p-68},
        {"near k*pi/2, x < 2^20", near_large, 0x1p-68},
    };
    mpfr_t exact, sum, err;
    mpfr_inits2(400, exact, sum, err, static_cast<mpfr_ptr>(nullptr));
    for (const argument_set& set : sets) {
        long taken = 0;
        double worst = 0.0, worst_x = 0.0;
        for (double x : set.xs) {
            const eb::medium_reduction<double> r = eb::reduce_medium(x);
            if (!eb::medium_mask(x, r.z)) {
                continue;
            }
            ++taken;
            const int64_t n = static_cast<int64_t>(r.n & 0xfffffffffffffULL) - (int64_t{1} << 51);
            mpfr_const_pi(exact, MPFR_RNDN);
            mpfr_mul_si(exact, exact, static_cast<long>(n), MPFR_RNDN);
            mpfr_div_2ui(exact, exact, 1, MPFR_RNDN);
            mpfr_d_sub(exact, x, exact, MPFR_RNDN);
            mpfr_set_d(sum, r.hi, MPFR_RNDN);
            mpfr_add_d(sum, sum, r.lo, MPFR_RNDN);
            mpfr_sub(err, sum, exact, MPFR_RNDN);
            mpfr_div(err, err, exact, MPFR_RNDN);
            const double rel = std::fabs(mpfr_get_d(err, MPFR_RNDN));
            if (rel > worst) {
                worst = rel;
                worst_x = x;
            }
        }
        std::printf("%-28s %7ld of %7zu taken  max relative error 2^%.1f at %.17g\n", set.name, taken, set.xs.size(),
                    worst > 0.0 ? std::log2(worst) : -1000.0, worst_x);
        EXPECT_GT(taken, static_cast<long>(set.xs.size() / 2)) << set.name;
        EXPECT_LE(worst, set.bound) << set.name << ": x = " << std::hexfloat << worst_x;
    }
    mpfr_clears(exact, sum, err, static_cast<mpfr_ptr>(nullptr));
}

TEST(cosine_accuracy, nan_and_infinity_give_nan) {
    const double cases[] = {std::nan(""), -std::nan(""), std::nan("0x1234"), HUGE_VAL, -HUGE_VAL};
    for (double x : cases) {
        EXPECT_TRUE(std::isnan(eb::cos_kernel(x))) << "x = " << x;
    }
    EXPECT_EQ(eb::cos_kernel(0.0), 1.0);
    EXPECT_EQ(eb::cos_kernel(-0.0), 1.0);
    EXPECT_EQ(eb::cos_kernel(4.9e-324), 1.0);
}

// pi/2 and 2/pi as the reduction uses them, against MPFR.
TEST(cosine_constants, reduction_constants_match_mpfr) {
    mpfr_t half_pi, sum, d;
    mpfr_inits2(400, half_pi, sum, d, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(half_pi, MPFR_RNDN);
    mpfr_div_2ui(half_pi, half_pi, 1, MPFR_RNDN);

    // P1 and P3 have at most 33 significant bits (low 20 mantissa bits
    // zero), P2 is a whole multiple of 2^-53 below 2^20 * 2^-53, and
    // P1 + P2 + P3 + P4 is pi/2 to 2^-140.
    for (double p : {eb::cos_pio2_1, eb::cos_pio2_3}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(p) & 0xfffffu, 0u) << std::hexfloat << p;
    }
    const double p2_units = eb::cos_pio2_2 * 0x1p53;
    EXPECT_EQ(p2_units, std::trunc(p2_units)) << std::hexfloat << eb::cos_pio2_2;
    EXPECT_LT(p2_units, 0x1p20);
    mpfr_set_d(sum, eb::cos_pio2_1, MPFR_RNDN);
    for (double p : {eb::cos_pio2_2, eb::cos_pio2_3, eb::cos_pio2_4}) {
        mpfr_add_d(sum, sum, p, MPFR_RNDN);
    }
    mpfr_sub(d, half_pi, sum, MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_d(d, MPFR_RNDN)), 0x1p-140);

    // pi/2 = hi + lo, each rounded to nearest; 2/pi rounded to nearest.
    EXPECT_EQ(eb::cos_pio2_hi, mpfr_get_d(half_pi, MPFR_RNDN));
    mpfr_sub_d(d, half_pi, eb::cos_pio2_hi, MPFR_RNDN);
    EXPECT_EQ(eb::cos_pio2_lo, mpfr_get_d(d, MPFR_RNDN));
    mpfr_ui_div(d, 1, half_pi, MPFR_RNDN);
    EXPECT_EQ(eb::cos_two_over_pi, mpfr_get_d(d, MPFR_RNDN));
    mpfr_clears(half_pi, sum, d, static_cast<mpfr_ptr>(nullptr));
}

TEST(cosine_constants, two_over_pi_bits_match_mpfr) {
    // floor(2/pi * 2^(32 * words)), taken apart into 32-bit words.
    const int nbits = 32 * eb::two_over_pi_words;
    mpfr_t v;
    mpfr_init2(v, nbits + 64);
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_ui_div(v, 2, v, MPFR_RNDN);
    mpfr_mul_2ui(v, v, nbits, MPFR_RNDN);
    mpfr_floor(v, v);
    for (int i = eb::two_over_pi_words - 1; i >= 0; --i) {
        mpfr_t word;
        mpfr_init2(word, nbits + 64);
        mpfr_div_2ui(word, v, 32, MPFR_RNDN);
        mpfr_floor(word, word);
        mpfr_mul_2ui(word, word, 32, MPFR_RNDN);
        mpfr_sub(word, v, word, MPFR_RNDN);  // v mod 2^32
        const uint32_t want = static_cast<uint32_t>(mpfr_get_ui(word, MPFR_RNDN));
        EXPECT_EQ(eb::two_over_pi_bits[i], want) << "word " << i;
        mpfr_div_2ui(v, v, 32, MPFR_RNDN);
        mpfr_floor(v, v);
        mpfr_clear(word);
    }
    mpfr_clear(v);
}

}  // namespace
