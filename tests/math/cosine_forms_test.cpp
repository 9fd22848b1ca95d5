// Every form of the cosine kernel (scalar, SSE2, AVX2, AVX-512, as far as
// this build and this machine have them) gives the bits of cos_kernel() for
// every argument, including lanes that take the large-argument reduction,
// NaNs and infinities, and array lengths that leave a scalar tail.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cosine_inputs.h"
#include "forms/forms.h"
#include "math/cosine.h"

namespace {

std::vector<double> all_inputs() {
    using namespace cosine_inputs;
    std::vector<double> xs = uniform(11, 200000, 4096.0);
    append(xs, log_uniform(12, 50000, -1074, 1023));
    std::vector<double> half_pi_multiples;
    for (int k = 1; k < 3000; ++k) {
        half_pi_multiples.push_back(k * 1.5707963267948966);
    }
    append(xs, neighbours(half_pi_multiples, 3));
    append(xs, neighbours(worst_cases(EBBON_COS_WORST_CASES), 1));
    append(xs, neighbours({0.7853981633974483, 1048576.0, 1.7976931348623157e308}, 4));
    const double specials[] = {
        0.0,       -0.0,         4.9e-324,      -2.2250738585072014e-308, HUGE_VAL,
        -HUGE_VAL, std::nan(""), -std::nan(""), std::nan("0x5a5a5"),      std::bit_cast<double>(0x7ff0000000000001ULL)};
    xs.insert(xs.end(), std::begin(specials), std::end(specials));
    // Mixed vectors: one far or special lane among ordinary ones.
    for (int i = 0; i < 64; ++i) {
        xs.push_back(i % 5 == 0 ? 1e300 * (i + 1) : (i % 7 == 0 ? std::nan("") : 0.37 * i));
    }
    return xs;
}

int bit_mismatches(const std::vector<double>& xs, const std::vector<double>& ys, const char* form) {
    int bad = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double want = eb::cos_kernel(xs[i]);
        if (std::bit_cast<uint64_t>(ys[i]) != std::bit_cast<uint64_t>(want)) {
            if (++bad <= 10) {
                std::printf("  %s: x = %.17g (0x%016" PRIx64 "): got %.17g (0x%016" PRIx64
                            "), want %.17g (0x%016" PRIx64 ")\n",
                            form, xs[i], std::bit_cast<uint64_t>(xs[i]), ys[i], std::bit_cast<uint64_t>(ys[i]), want,
                            std::bit_cast<uint64_t>(want));
            }
        }
    }
    return bad;
}

TEST(cosine_forms, every_form_gives_the_scalar_bits) {
    const std::vector<double> xs = all_inputs();
    const eb::form_id chosen = eb::active_form();
    int tested = 0;
    for (int p = 0; p < eb::form_count; ++p) {
        const auto form = static_cast<eb::form_id>(p);
        if (!eb::form_available(form)) {
            std::printf("form %s: not available here, not tested\n", eb::form_name(form));
            EXPECT_FALSE(eb::force_form(form));
            continue;
        }
        ASSERT_TRUE(eb::force_form(form));
        ASSERT_EQ(eb::active_form(), form);
        std::vector<double> ys(xs.size());
        eb::cos_array(xs.data(), ys.data(), static_cast<int>(xs.size()));
        EXPECT_EQ(bit_mismatches(xs, ys, eb::form_name(form)), 0) << eb::form_name(form);
        // Every start offset and length up to 19: the vector body plus tail.
        for (int start = 0; start < 8; ++start) {
            for (int n = 0; n < 20; ++n) {
                std::vector<double> part(xs.end() - 64 - start, xs.end() - 64 - start + n);
                std::vector<double> out(n + 1, 0.0);
                eb::cos_array(part.data(), out.data(), n);
                out.pop_back();
                EXPECT_EQ(bit_mismatches(part, out, eb::form_name(form)), 0)
                    << eb::form_name(form) << " start " << start << " n " << n;
            }
        }
        std::printf("form %s: %zu arguments, bits identical to scalar\n", eb::form_name(form), xs.size());
        ++tested;
    }
    eb::force_form(chosen);
    EXPECT_GE(tested, 1);
    // x86 builds always have the two-lane form.
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(eb::form_available(eb::form_sse2));
#endif
}

}  // namespace
