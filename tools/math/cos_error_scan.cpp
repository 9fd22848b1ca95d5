// cos_error_scan.cpp - the error of the module's cosine against MPFR over
// a neighbourhood of an argument, to find its largest errors.
//
// Usage:
//   ebbon_cos_error_scan X N            the 2N+1 doubles around X
//   ebbon_cos_error_scan X N LIMIT      the same around every x' < LIMIT with
//                                       the remainder of X: x' the double
//                                       nearest X + k*pi/2 for every whole k
//                                       that keeps 0.5 <= x' < LIMIT
// Prints each argument whose error exceeds the largest one listed in
// tests/math/cos_worst_cases.txt before it (0.764 ulp, EBBON_SCAN_ABOVE to
// change), and the largest error found, in ulp of the exact result:
// |cos_kernel(x) - cos(x)| / 2^(E-53) for cos(x) in [2^(E-1), 2^E), with
// cos(x) from MPFR at 300 bits.  With EBBON_SCAN_KERNEL=sin the same for
// the module's sine (sin_kernel against MPFR's sin), whose largest errors
// lie a quarter turn from the cosine's.
#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "math/cosine.h"
#include "math/sine.h"

namespace {

struct scan {
    mpfr_t exact, x, diff, step;
    double above = 0.764;
    double (*kernel)(double) = eb::cos_kernel;
    int (*exact_of)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t) = mpfr_cos;
    double worst = 0.0, worst_x = 0.0;
    long count = 0, listed = 0;
    scan() {
        mpfr_init2(exact, 300);
        mpfr_init2(x, 53);
        mpfr_init2(diff, 600);
        mpfr_init2(step, 300);
    }
    ~scan() { mpfr_clears(exact, x, diff, step, static_cast<mpfr_ptr>(nullptr)); }

    void measure(double v) {
        const double got = kernel(v);
        mpfr_set_d(x, v, MPFR_RNDN);
        exact_of(exact, x, MPFR_RNDN);
        mpfr_set_d(diff, got, MPFR_RNDN);
        mpfr_sub(diff, diff, exact, MPFR_RNDN);
        mpfr_mul_2si(diff, diff, 53 - mpfr_get_exp(exact), MPFR_RNDN);
        const double ulp = std::fabs(mpfr_get_d(diff, MPFR_RNDN));
        ++count;
        if (ulp > worst) {
            worst = ulp;
            worst_x = v;
        }
        if (ulp > above) {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            std::printf("0x%016" PRIx64 " %.17g %.4f\n", bits, v, ulp);
            ++listed;
        }
    }

    void around(double centre, long n) {
        int64_t b;
        std::memcpy(&b, &centre, sizeof b);
        for (long k = -n; k <= n; ++k) {
            const int64_t bk = b + k;
            double v;
            std::memcpy(&v, &bk, sizeof v);
            if (v - v == 0.0) measure(v);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s X N [LIMIT]\n", argv[0]);
        return 2;
    }
    const double x0 = std::strtod(argv[1], nullptr);
    const long n = std::atol(argv[2]);
    scan s;
    if (const char* a = std::getenv("EBBON_SCAN_ABOVE")) s.above = std::strtod(a, nullptr);
    if (const char* k = std::getenv("EBBON_SCAN_KERNEL"); k != nullptr && std::strcmp(k, "sin") == 0) {
        s.kernel = eb::sin_kernel;
        s.exact_of = mpfr_sin;
    }
    if (argc == 3) {
        s.around(x0, n);
    } else {
        // x' = X + k*pi/2 for k = -k0 .. while x' < LIMIT.
        const double limit = std::strtod(argv[3], nullptr);
        mpfr_t v, half_pi;
        mpfr_inits2(300, v, half_pi, static_cast<mpfr_ptr>(nullptr));
        mpfr_const_pi(half_pi, MPFR_RNDN);
        mpfr_div_2ui(half_pi, half_pi, 1, MPFR_RNDN);
        const long k0 = static_cast<long>(x0 / 1.5707963267948966);
        for (long k = -k0;; ++k) {
            mpfr_mul_si(v, half_pi, k, MPFR_RNDN);
            mpfr_add_d(v, v, x0, MPFR_RNDN);
            const double centre = mpfr_get_d(v, MPFR_RNDN);
            if (centre >= limit) break;
            if (centre >= 0.5) s.around(centre, n);
        }
        mpfr_clears(v, half_pi, static_cast<mpfr_ptr>(nullptr));
    }
    std::printf("# %ld arguments, %ld above %.3f ulp; largest %.4f ulp at %.17g\n", s.count, s.listed, s.above, s.worst,
                s.worst_x);
    return 0;
}
