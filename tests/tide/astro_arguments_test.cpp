// Astronomical arguments and basic nodal factors against tabulated values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tide/tide.h"

namespace {

// The order follows the basic_ indices, so basic_names[j] labels the same entry as basic_node_f[j]
// and want[j]. The names appear in failure messages only.
const char *const basic_names[eb::basic_count] = {"Mm", "Mf", "O1", "K1", "J1", "OO1", "M2", "K2", "L2", "M1"};

struct basic_pair {
    double f;
    double u;  // degrees
};

// Taking the table by reference to an array keeps its bound in the type, so a table of another
// size does not compile. Factor and angle have separate tolerances because f is a ratio and u is
// in degrees.
void expect_basic(const eb::tide_day &day, const basic_pair (&want)[eb::basic_count], double tol_f, double tol_u) {
    for (int j = 0; j < eb::basic_count; ++j) {
        EXPECT_NEAR(day.basic_node_f[j], want[j].f, tol_f) << basic_names[j] << " f got " << day.basic_node_f[j];
        EXPECT_NEAR(day.basic_node_u[j], want[j].u, tol_u) << basic_names[j] << " u got " << day.basic_node_u[j];
    }
}

}  // namespace

// Year offset and day count are both 0 here, since (2000 + 3) / 4 - 500 = 0. Only the constant
// terms remain, which is why exact comparison holds.
TEST(astronomical_arguments, first_of_january_2000_is_the_epoch) {
    const eb::astro_arguments a = eb::astronomical_arguments(2000, 0);
    EXPECT_EQ(a.n, 125.071);
    EXPECT_EQ(a.p, 83.298);
    EXPECT_EQ(a.s, 211.728);
    EXPECT_EQ(a.h, 279.974);
}

// The arguments are never reduced modulo 360.
TEST(astronomical_arguments, unreduced_values) {
    // Here y = -1 and D = 364 + 0, so s = 211.728 - 129.38471 + 13.176396 * 364 = 4878.551434,
    // more than 13 turns left in place.
    const eb::astro_arguments dec_1999 = eb::astronomical_arguments(1999, 364);
    EXPECT_NEAR(dec_1999.s, 4878.551434, 5e-7);
    EXPECT_NEAR(dec_1999.h, 638.988218, 5e-7);
    // With y = -4 and L = -1, D is -1 and s = 211.728 - 517.53884 - 13.176396 = -318.987236.
    // Negative results are kept as well.
    const eb::astro_arguments jan_1996 = eb::astronomical_arguments(1996, 0);
    EXPECT_NEAR(jan_1996.p, -79.462564, 5e-7);
    EXPECT_NEAR(jan_1996.s, -318.987236, 5e-7);
}

// The leap-day count L = (year + 3) / 4 - 500 seen through s, whose daily
// term is 13.176396 degrees: D = day_number + L.
TEST(astronomical_arguments, leap_day_count) {
    // A leap year's own 29 February is already in its day number, so L rises only in the following
    // year: 1996 gives -1 and 1997 gives 0.
    struct {
        int32_t year;
        int32_t leap_days;
    } cases[] = {
        {1993, -1}, {1996, -1}, {1997, 0}, {2000, 0}, {2001, 1}, {2004, 1}, {2005, 2}, {2024, 6},
    };
    for (const auto &c : cases) {
        const double y = c.year - 2000;
        const double d = static_cast<double>(10 + c.leap_days);
        const eb::astro_arguments a = eb::astronomical_arguments(c.year, 10);
        // Exact equality depends on the grouping: constant plus yearly term first, then the daily
        // term. Another order of additions may round differently.
        EXPECT_EQ(a.s, (211.728 + 129.38471 * y) + 13.176396 * d) << c.year;
    }
}

TEST(basic_node_factors, first_of_january_2000) {
    eb::tide_day day{};
    // These are N and p of the epoch, as in the first test. The expected values have six decimals,
    // so 5e-7 is half a unit of the last one.
    eb::basic_node_factors(day, 125.071, 83.298);
    const basic_pair want[eb::basic_count] = {
        {1.074255, 0.0},        {0.806665, -22.050136}, {0.907738, 10.149337}, {0.943490, -7.909318},
        {0.923917, -11.900800}, {0.716867, -33.950936}, {1.021764, -1.751463}, {0.855328, -15.169199},
        {1.189661, -7.044865},  {1.011046, 58.269962},
    };
    expect_basic(day, want, 5e-7, 5e-7);
}

// Node and perigee at 0 and 180 degrees: the table factors are the column
// sums and alternating sums of the coefficients, and every u vanishes.
TEST(basic_node_factors, node_and_perigee_at_cardinal_points) {
    eb::tide_day day{};
    eb::basic_node_factors(day, 0.0, 0.0);
    const basic_pair at_0[eb::basic_count] = {
        {0.8713, 0}, {1.4524, 0}, {1.1827, 0}, {1.1128, 0}, {1.1651, 0},
        {1.7834, 0}, {0.9633, 0}, {1.3172, 0}, {0.5867, 0}, {2.4, 0},
    };
    expect_basic(day, at_0, 5e-13, 1e-12);

    // M2 gives 0.9633 at N = 0 and 1.0379 here: the half-sum 1.0006 holds the constant and even
    // terms, the half-difference 0.0373 the odd ones. The tolerances are wider because 180 *
    // tide_deg_to_rad exceeds pi by about 4e-10, so its sine is not exactly 0.
    eb::basic_node_factors(day, 180.0, 0.0);
    const basic_pair at_180[eb::basic_count] = {
        {1.1313, 0}, {0.6254, 0}, {0.8057, 0}, {0.8816, 0}, {0.8267, 0},
        {0.4854, 0}, {1.0379, 0}, {0.7476, 0}, {0.8811, 0}, {1.6, 0},
    };
    expect_basic(day, at_180, 5e-9, 1e-6);

    // Moving the perigee to 90 degrees flips the sign of L2's perigee terms: 0.963 - 0.3763 =
    // 0.5867 becomes 0.963 + 0.3763 = 1.3393. For M1 only the sine component is left, hence u =
    // 90.
    eb::basic_node_factors(day, 0.0, 90.0);
    EXPECT_NEAR(day.basic_node_f[eb::basic_l2], 1.3393, 5e-9);
    EXPECT_NEAR(day.basic_node_u[eb::basic_l2], 0.0, 1e-6);
    EXPECT_NEAR(day.basic_node_f[eb::basic_m1], 1.2, 5e-9);
    EXPECT_NEAR(day.basic_node_u[eb::basic_m1], 90.0, 1e-6);
}

TEST(basic_node_factors, mm_correction_is_zero_every_day) {
    eb::tide_day day{};
    // 6800 days cover about one 18.6-year revolution of the node, sampled at 71 days.
    for (int32_t number = 0; number < 6800; number += 97) {
        const eb::astro_arguments a = eb::astronomical_arguments(2010, number);
        eb::basic_node_factors(day, a.n, a.p);
        EXPECT_EQ(day.basic_node_u[eb::basic_mm], 0.0) << number;
        EXPECT_GT(day.basic_node_f[eb::basic_l2], 0.5867 - 1e-12);
        EXPECT_LT(day.basic_node_f[eb::basic_l2], 1.3393 + 1e-12);
        EXPECT_LT(std::fabs(day.basic_node_u[eb::basic_l2]), 90.0);
    }
}

// equilibrium_arguments reads the station longitude from the record it is
// given and fills the rest of the day's tables in it.
TEST(equilibrium_arguments, uses_the_records_longitude) {
    eb::tide_day day{};
    day.station_longitude = 135.0;
    const int32_t year = 2024, day_number = 60;
    eb::equilibrium_arguments(day, &year, &day_number);
    EXPECT_EQ(day.phase_arg[eb::idx_s2], 0.0);  // 2 * 135 - 9 * 30
    EXPECT_EQ(day.node_u[eb::idx_m2], day.basic_node_u[eb::basic_m2]);

    // The copy differs from day in longitude alone. S2 then loses its 2 * 135 and keeps -9 * 30 =
    // -270, unreduced, while the nodal factors, which depend on the date, must match byte for
    // byte.
    eb::tide_day west = day;
    west.station_longitude = 0.0;
    eb::equilibrium_arguments(west, &year, &day_number);
    EXPECT_EQ(west.phase_arg[eb::idx_s2], -270.0);
    EXPECT_EQ(std::memcmp(west.node_f, day.node_f, sizeof day.node_f), 0);
}

TEST(tide_constants, degree_factor_is_the_ten_digit_pi) {
    EXPECT_EQ(eb::tide_deg_to_rad, 3.141592654 / 180.0);
    // Guards against replacing the constant by full-precision pi, which would change the low bits
    // of the angles.
    EXPECT_NE(eb::tide_deg_to_rad, 3.14159265358979323846 / 180.0);
}
