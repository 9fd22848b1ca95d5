// accuracy.h - errors of the math kernels against MPFR, for the accuracy
// tests: the error in units in the last place of the exact result, the
// share of results equal to the correctly rounded double, the worst case.
#ifndef EBBON_TESTS_MATH_ACCURACY_H
#define EBBON_TESTS_MATH_ACCURACY_H

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cosine_inputs.h"

namespace accuracy_check {

struct accuracy {
    long count = 0;
    long correctly_rounded = 0;
    double max_ulp = 0.0;
    std::string worst;  // the arguments of the largest error
};

// MPFR variables for one measurement: an argument, the function's value to
// 160 bits, the same correctly rounded to 53 bits, and the error.  The
// caller sets both values for each argument (mpfr_cos(m.exact, ...),
// mpfr_cos(m.rounded, ...)), or evaluate() does for a function of one.
struct mpfr_ref {
    mpfr_t arg, exact, rounded, diff;
    mpfr_ref() {
        mpfr_init2(arg, 53);
        mpfr_init2(exact, 160);
        mpfr_init2(rounded, 53);
        mpfr_init2(diff, 320);
    }
    ~mpfr_ref() { mpfr_clears(arg, exact, rounded, diff, static_cast<mpfr_ptr>(nullptr)); }
    mpfr_ref(const mpfr_ref&) = delete;
    mpfr_ref& operator=(const mpfr_ref&) = delete;
};

using mpfr_unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// m.exact and m.rounded = exact(x).
inline void evaluate(mpfr_ref& m, mpfr_unary exact, double x) {
    mpfr_set_d(m.arg, x, MPFR_RNDN);
    exact(m.exact, m.arg, MPFR_RNDN);
    exact(m.rounded, m.arg, MPFR_RNDN);
}

// The correctly rounded double of m.exact: from the 53-bit value, or from
// the exact one where the result is subnormal (the 53-bit value would be
// rounded twice).
inline double wanted(const mpfr_ref& m) {
    if (mpfr_zero_p(m.exact) || mpfr_get_exp(m.exact) > -1021) {
        return mpfr_get_d(m.rounded, MPFR_RNDN);
    }
    return mpfr_get_d(m.exact, MPFR_RNDN);
}

// |got - exact| in ulps of the exact result: 2^(E-53) for exact in
// [2^(E-1), 2^E), and 2^-1074 at least.  0 or infinity for an exact zero.
inline double ulp_error(mpfr_ref& m, double got) {
    if (mpfr_zero_p(m.exact)) {
        return got == 0.0 ? 0.0 : HUGE_VAL;
    }
    mpfr_set_d(m.diff, got, MPFR_RNDN);
    mpfr_sub(m.diff, m.diff, m.exact, MPFR_RNDN);
    const long e = mpfr_get_exp(m.exact) - 53;
    mpfr_mul_2si(m.diff, m.diff, -(e < -1074 ? -1074 : e), MPFR_RNDN);
    return std::fabs(mpfr_get_d(m.diff, MPFR_RNDN));
}

// Counts one result; a failure (the first ten of a set printed) beyond
// 1 ulp.  describe() names the arguments, e.g. "x = 0x1.8p+1 (3)"; it is
// called only for a new worst case or a failure.
template <class Describe>
void record(accuracy& a, mpfr_ref& m, double got, Describe describe, const char* set_name, int& reported) {
    const double want = wanted(m);
    const double ulp = ulp_error(m, got);
    ++a.count;
    if (std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(want)) {
        ++a.correctly_rounded;
    }
    if (ulp > a.max_ulp || a.count == 1) {
        a.max_ulp = ulp;
        a.worst = describe();
    }
    if (!(ulp <= 1.0) && reported < 10) {
        ++reported;
        const std::string args = describe();
        ADD_FAILURE() << set_name << ": " << args;
        std::printf("  %s: got %.17g, want %.17g, error %.3f ulp\n", args.c_str(), got, want, ulp);
    }
}

// "0x1.921fb54442d18p+0 (1.5707963267948966)".
inline std::string show(double x) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", x, x);
    return buf;
}

inline void print(const char* set_name, const accuracy& a) {
    std::printf("%-36s %9ld args  max %.4f ulp at %s  correctly rounded %.4f%%\n", set_name, a.count, a.max_ulp,
                a.worst.c_str(), 100.0 * a.correctly_rounded / a.count);
}

inline void merge(accuracy& into, const accuracy& a) {
    into.count += a.count;
    into.correctly_rounded += a.correctly_rounded;
    if (a.max_ulp > into.max_ulp) {
        into.max_ulp = a.max_ulp;
        into.worst = a.worst;
    }
}

// The whole of a test: printed, checked within 1 ulp, kept as properties.
// With largest_found, the largest error a scan found (listed in the
// worst-case file and so among the sets): none larger may appear.
inline void report_total(const accuracy& total, double largest_found = 1.0) {
    print("all", total);
    EXPECT_LE(total.max_ulp, 1.0) << "worst " << total.worst;
    EXPECT_LT(total.max_ulp, largest_found + 0.00005) << "worst " << total.worst;
    ::testing::Test::RecordProperty("max_ulp", std::to_string(total.max_ulp));
    ::testing::Test::RecordProperty("correctly_rounded_percent",
                                    std::to_string(100.0 * total.correctly_rounded / total.count));
}

// Measures a kernel of one argument against the MPFR function of the same
// on every argument, and checks kernel(-x) = parity * kernel(x) bit for bit
// (parity 1 for an even function, -1 for an odd one).
inline accuracy measure_unary(double (*kernel)(double), mpfr_unary exact, double parity, const std::vector<double>& xs,
                              const char* set_name) {
    mpfr_ref m;
    accuracy a;
    int reported = 0;
    for (double x : xs) {
        const double got = kernel(x);
        evaluate(m, exact, x);
        record(
            a, m, got, [x] { return "x = " + show(x); }, set_name, reported);
        if (std::bit_cast<uint64_t>(kernel(-x)) != std::bit_cast<uint64_t>(parity * got) && reported < 10) {
            ++reported;
            ADD_FAILURE() << set_name << ": f(-x) != " << parity << " * f(x) for x = " << show(x);
        }
    }
    print(set_name, a);
    return a;
}

// The section of measured errors of a worst-case file (cosine_inputs.h),
// at least `at_least` lines: each error measured again, within the
// rounding of the listed figure (4 decimals).  Returns the largest.
inline double check_listed_errors(double (*kernel)(double), mpfr_unary exact, const char* path, size_t at_least) {
    const std::vector<cosine_inputs::listed_error> listed = cosine_inputs::listed_errors(path);
    EXPECT_GE(listed.size(), at_least) << "cannot read the error section of " << path;
    mpfr_ref m;
    double largest = 0.0;
    for (const cosine_inputs::listed_error& e : listed) {
        evaluate(m, exact, e.x);
        const double ulp = ulp_error(m, kernel(e.x));
        EXPECT_NEAR(ulp, e.ulp, 0.00005) << "x = " << show(e.x) << ": " << ulp << " ulp";
        largest = std::max(largest, ulp);
    }
    std::printf("largest listed error %.4f ulp\n", largest);
    return largest;
}

// Nearest doubles to k*pi/2 + offset for k = first, first + step, ...
// below limit.
inline std::vector<double> multiples_of_half_pi(long first, long step, long limit, double offset = 0.0) {
    std::vector<double> xs;
    mpfr_t v;
    mpfr_init2(v, 200);
    for (long k = first; k < limit; k += step) {
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_si(v, v, k, MPFR_RNDN);
        mpfr_div_2ui(v, v, 1, MPFR_RNDN);
        mpfr_add_d(v, v, offset, MPFR_RNDN);
        xs.push_back(mpfr_get_d(v, MPFR_RNDN));
    }
    mpfr_clear(v);
    return xs;
}

}  // namespace accuracy_check

#endif
