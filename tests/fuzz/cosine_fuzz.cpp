// cosine_fuzz.cpp - libFuzzer harness of the module's cosine kernel: every
// form this build and this processor have (scalar, SSE2, AVX2, AVX-512)
// gives, element by element, the bits of the scalar cos_kernel().
//
// The bytes are read as up to 64 doubles, whole bit patterns in native byte
// order (a partial last double is padded with zero bytes), so NaNs with any
// payload, infinities, subnormals and arguments of every magnitude occur,
// and the array length takes every value from 1 to 64, leaving every
// possible tail after the last full vector.  The array is also passed from
// each offset 1 .. 7, so that the vector loads meet every alignment.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "forms/forms.h"
#include "math/cosine.h"
#include "support/module_test.h"

namespace {

constexpr int max_doubles = 64;
constexpr int max_offset = 7;

using test_support::double_bits;

[[noreturn]] void fail(const char *what, double x, double got, double want) {
    std::fprintf(stderr,
                 "cosine_fuzz: %s\n  x = %.17g (0x%016" PRIx64 "): got %.17g (0x%016" PRIx64
                 "), want %.17g (0x%016" PRIx64 ")\n",
                 what, x, double_bits(x), got, double_bits(got), want, double_bits(want));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static double x[max_offset + max_doubles], y[max_offset + max_doubles], want[max_doubles];
    const size_t used = size < sizeof(double) * max_doubles ? size : sizeof(double) * max_doubles;
    const int n = static_cast<int>((used + sizeof(double) - 1) / sizeof(double));
    double input[max_doubles] = {};
    std::memcpy(input, data, used);
    for (int i = 0; i < n; ++i) {
        want[i] = eb::cos_kernel(input[i]);
        if (!std::isfinite(input[i]) ? !std::isnan(want[i]) : !(std::fabs(want[i]) <= 1.0)) {
            fail("scalar result outside [-1, 1], or not NaN for a non-finite argument", input[i], want[i], want[i]);
        }
    }
    const eb::form_id chosen = eb::active_form();
    for (int p = 0; p < eb::form_count; ++p) {
        const eb::form_id form = static_cast<eb::form_id>(p);
        if (!eb::form_available(form) || !eb::force_form(form)) continue;
        for (int offset = 0; offset <= max_offset; ++offset) {
            std::memcpy(x + offset, input, sizeof(double) * n);
            eb::cos_array(x + offset, y + offset, n);
            for (int i = 0; i < n; ++i) {
                if (double_bits(y[offset + i]) != double_bits(want[i])) {
                    fail(eb::form_name(form), input[i], y[offset + i], want[i]);
                }
            }
        }
    }
    eb::force_form(chosen);
    return 0;
}
