// Solar model: constants, time scale, position and altitude.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

#include "math/arctangent.h"
#include "math/cosine.h"
#include "math/sine.h"
#include "sun/sun.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The day count D recovered from T at 0h UT: T * 36525 + 36160.5 less the
// Delta T fraction of a day.
long day_count(int32_t year, int32_t month, int32_t day) {
    const double t = eb::julian_centuries(year, month, day, 0.0);
    return std::lround(t * 36525.0 + 36160.5 - eb::delta_t_minutes(year) / 1440.0);
}

}  // namespace

TEST(sun_constants, exact_values) {
    EXPECT_EQ(eb::sun_deg_to_rad, 0.017453292222222222);
    EXPECT_EQ(eb::sun_obliquity, 0.4091051696888889);
}

TEST(delta_t_minutes, linear_from_1995) {
    EXPECT_EQ(eb::delta_t_minutes(1995), 1.0);
    EXPECT_EQ(eb::delta_t_minutes(2000), 1.0666666666666667);
    EXPECT_NEAR(eb::delta_t_minutes(2013), 1.24, 1e-15);
    EXPECT_LT(eb::delta_t_minutes(1994), 1.0);
}

TEST(julian_centuries, day_count_runs_on_across_months_and_years) {
    struct {
        int32_t y, m, d;
        long count;
    } cases[] = {
        {1901, 1, 1, 1},       {2000, 1, 1, 36160}, {2000, 2, 29, 36219}, {2000, 3, 1, 36220},
        {2000, 12, 31, 36525}, {2001, 1, 1, 36526}, {2100, 2, 28, 72743}, {2100, 3, 1, 72745},  // no century rule
        {2023, 0, 5, 44565},   {2023, 1, 5, 44565},  // month 0 counts as January
        {2023, 13, 1, 44926},  {2024, 1, 1, 44926},  // month 13: after 31 December
        {2024, 13, 1, 45292},  {2025, 1, 1, 45292}, {2024, 14, 1, 45292}, {2024, -7, 1, 44926},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(day_count(c.y, c.m, c.d), c.count) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(julian_centuries, epoch_and_negative_hours) {
    // T is 0 at 12h TT, i.e. Delta T (1.0667 min) before 12h UT.
    EXPECT_NEAR(eb::julian_centuries(2000, 1, 1, 12.0), 2.028e-8, 0.001e-8);
    // Hour -9 of 1 January is hour 15 of 31 December, up to the change of
    // Delta T between the years (0.0133 min).
    const double a = eb::julian_centuries(2013, 1, 1, -9.0);
    const double b = eb::julian_centuries(2012, 12, 31, 15.0);
    EXPECT_NEAR((a - b) * 36525.0 * 1440.0, 0.013333333333333334, 1e-6);
}

TEST(sun_ecliptic, longitude_near_minus_pi_after_september_equinox) {
    const double t = eb::julian_centuries(2013, 9, 23, 3.0);
    const eb::ecliptic_coords ecl = eb::sun_ecliptic(t);
    EXPECT_NEAR(ecl.ecl_longitude / eb::sun_deg_to_rad, -179.74, 0.01);
}

// Across early January 1999 the mean anomaly changes sign; the longitude
// moves on by the usual degree a day.
TEST(sun_ecliptic, negative_mean_anomaly_is_continuous) {
    double previous = eb::sun_ecliptic(eb::julian_centuries(1998, 12, 20, 0.0)).ecl_longitude;
    for (int32_t day = 21; day <= 44; ++day) {
        const double lon = eb::sun_ecliptic(eb::julian_centuries(1998, 12, day, 0.0)).ecl_longitude;
        double step = (lon - previous) / eb::sun_deg_to_rad;
        EXPECT_NEAR(step, 1.019, 0.01) << "day " << day;
        previous = lon;
    }
}

TEST(ecliptic_to_equatorial, solstice_and_equinox_declinations) {
    const double deg = eb::sun_deg_to_rad;
    const eb::sun_search s = eb::sun_search_at({2013, 6, 21}, 0.6, 2.3, 0.0, 9.0);
    const eb::equatorial_coords june = eb::ecliptic_to_equatorial(
        s, eb::sun_ecliptic(eb::julian_centuries(2013, 6, 21, 5.0)));
    EXPECT_NEAR(june.declination / deg, 23.44, 0.01);
    const eb::equatorial_coords march = eb::ecliptic_to_equatorial(
        s, eb::sun_ecliptic(eb::julian_centuries(2013, 3, 20, 11.0)));
    EXPECT_NEAR(march.declination / deg, 0.0, 0.05);
    EXPECT_NEAR(march.right_ascension / deg, 0.0, 0.1);
}

TEST(sun_altitude, poles_see_the_declination) {
    const double t = eb::julian_centuries(2013, 6, 1, 0.0);
    const eb::sun_search north = eb::sun_search_at({2013, 6, 1}, pi / 2, 0.3, 0.0, 9.0);
    const eb::sun_search south = eb::sun_search_at({2013, 6, 1}, -pi / 2, 0.3, 0.0, 9.0);
    const eb::equatorial_coords sun = eb::ecliptic_to_equatorial(north, eb::sun_ecliptic(t));
    for (double hour : {0.0, 5.5, 13.25}) {
        EXPECT_NEAR(eb::sun_altitude(north, t, hour, sun), sun.declination, 1e-9);
        EXPECT_NEAR(eb::sun_altitude(south, t, hour, sun), -sun.declination, 1e-9);
    }
}

// Far and non-finite times end the Kepler iteration: it has a step bound
// and stops on NaN.
TEST(sun_ecliptic, far_and_non_finite_times_return) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double t : {1e6, 1e12, 3.7e13, 1e15, 1e300, -1e300}) {
        const double lon = eb::sun_ecliptic(t).ecl_longitude;
        EXPECT_TRUE(std::isnan(lon) || std::fabs(lon) <= pi) << t;
    }
    for (double t : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        EXPECT_TRUE(std::isnan(eb::sun_ecliptic(t).ecl_longitude)) << t;
    }
}

namespace {

// The altitude as the model states it, everything evaluated at every hour:
// the day count and Delta T from the date, the general ecliptic-to-
// equatorial form with the sun's ecliptic latitude 0, and the sines and
// cosines of the latitude and the obliquity.
double plain_altitude_offset(eb::civil_date d, double lat, double lon, double target, double hour) {
    const double t = eb::julian_centuries(d.year, d.month, d.day, hour);
    const double lambda = eb::sun_ecliptic(t).ecl_longitude;
    const double beta = 0.0;
    const double sin_b = eb::sin_kernel(beta), cos_b = eb::cos_kernel(beta);
    const double sin_l = eb::sin_kernel(lambda), cos_l = eb::cos_kernel(lambda);
    const double sin_e = eb::sin_kernel(eb::sun_obliquity), cos_e = eb::cos_kernel(eb::sun_obliquity);
    const double x = cos_b * cos_l;
    const double y = -sin_b * sin_e + cos_b * cos_e * sin_l;
    const double z = sin_b * cos_e + cos_b * sin_e * sin_l;
    const double dec = eb::atan2_kernel(z, std::sqrt(x * x + y * y));
    const double ra = eb::atan2_kernel(y, x);
    const double delta_t = eb::delta_t_minutes(d.year);
    const double t_ut = t - delta_t / 1440.0 / 36525.0;
    double theta = 2400.0513 * t_ut + 6.69736 + hour;
    theta = theta + 2400.0;
    theta = theta - std::trunc(theta / 24.0) * 24.0;
    const double ha = theta * 15.0 * eb::sun_deg_to_rad + lon - ra;
    const double sin_d = eb::sin_kernel(dec), cos_d = eb::cos_kernel(dec);
    const double sin_p = eb::sin_kernel(lat), cos_p = eb::cos_kernel(lat);
    const double sin_h = eb::sin_kernel(ha), cos_h = eb::cos_kernel(ha);
    const double a = -cos_d * sin_h;
    const double b = sin_d * cos_p - cos_d * sin_p * cos_h;
    const double c = sin_d * sin_p + cos_d * cos_p * cos_h;
    return eb::atan2_kernel(c, std::sqrt(a * a + b * b)) - target;
}

}  // namespace

// What the search record holds once (day count, Delta T, the sines and
// cosines of the latitude and the obliquity, the zero ecliptic latitude
// dropped) gives the bits of evaluating everything at every hour: dates
// across the centuries and both equinoxes (declination through zero, of
// both signs), latitudes of both signs, zero and the poles.
TEST(altitude_offset, the_search_record_gives_the_bits_of_the_plain_evaluation) {
    int compared = 0;
    const eb::civil_date dates[] = {{2013, 3, 20},  {2013, 9, 23}, {1901, 1, 1}, {2100, 6, 21},
                                    {1970, 12, 31}, {2024, 2, 29}, {2050, 13, 1}};
    for (const eb::civil_date &d : dates) {
        for (double lat : {0.0, -0.0, 0.61, -1.2, pi / 2, -pi / 2}) {
            for (double lon : {-3.0, 0.0, 2.5}) {
                const eb::sun_search s = eb::sun_search_at(d, lat, lon, -0.0157, 9.0);
                for (double hour = -9.0; hour <= 16.0; hour += 0.37) {
                    const double got = eb::altitude_offset(s, hour);
                    const double want = plain_altitude_offset(d, lat, lon, -0.0157, hour);
                    ++compared;
                    ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
                        << std::setprecision(17) << d.year << "-" << d.month << "-" << d.day << " lat " << lat
                        << " hour " << hour << ": got " << got << " want " << want;
                }
            }
        }
    }
    EXPECT_EQ(compared, 7 * 6 * 3 * 68);
}
