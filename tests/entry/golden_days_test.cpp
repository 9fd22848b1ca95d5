// The golden station-days of an independent implementation of the module,
// through the export with each instruction-set form this processor runs:
// every bit of every height and sun time.
#include <gtest/gtest.h>

#include "dll_hosts/golden_days.h"
#include "forms/forms.h"

namespace {

// The number of values of all golden days that differ from their golden
// bits, printing the first few of each differing day.
long golden_differences() {
    static float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
    static float heights[EBBON_MINUTES];
    long total = 0;
    for (int i = 0; i < golden_day_count; ++i) {
        const golden_day &g = golden_days[i];
        ebbon_date date;
        ebbon_station station;
        golden_day_inputs(&g, &date, &station, amplitudes, phase_lags);
        ebbon(&date, &station, amplitudes, phase_lags, heights);
        const long n = golden_day_differences(&g, &station, heights, 4);
        if (n != 0) {
            ADD_FAILURE() << "case " << g.number << " (" << g.note << "): " << n << " values differ";
        }
        total += n;
    }
    return total;
}

}  // namespace

TEST(golden_days, every_form_gives_the_golden_bits) {
    const eb::form_id chosen = eb::active_form();
    int tried = 0;
    for (int f = 0; f < eb::form_count; ++f) {
        const auto form = static_cast<eb::form_id>(f);
        if (!eb::force_form(form)) continue;
        ++tried;
        EXPECT_EQ(golden_differences(), 0) << "form " << eb::form_name(form);
    }
    ASSERT_TRUE(eb::force_form(chosen));
    EXPECT_GE(tried, 1);
}
