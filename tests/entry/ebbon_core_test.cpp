// The interface of ebbon_core.h as a host calls it: the sun search of a
// local day at any zone offset, and the day's tide arguments, against the
// export and against independent values (the mean elements of the moon and
// sun, the textbook equilibrium arguments, the tabulated nodal factors).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ebbon.h"
#include "ebbon_core.h"
#include "support/module_test.h"

using test_support::float_bits;

namespace {

struct position {
    const char *label;
    float lat_deg, lat_min, lon_deg, lon_min;
    double latitude() const { return double(lat_deg) + double(lat_min) / 60.0; }
    double longitude() const { return double(lon_deg) + double(lon_min) / 60.0; }
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int32_t y, int32_t m, int32_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// UTC seconds since 1970 of a sun time of the local day of `date` in a
// zone `zone_minutes` east of UTC.
int64_t event_second(const ebbon_date &date, int32_t zone_minutes, float minutes) {
    return days_from_civil(date.year, date.month, date.day) * 86400 - int64_t(zone_minutes) * 60 +
           std::llround(double(minutes) * 60.0);
}

// The export's sunrise and sunset of a module day at a position.
ebbon_station export_sun(const ebbon_date &date, const position &p) {
    ebbon_station st{p.lat_deg, p.lat_min, p.lon_deg, p.lon_min, 0.0f, 0.0f, 0.0f};
    float amplitudes[EBBON_CONSTITUENTS] = {};
    float phase_lags[EBBON_CONSTITUENTS] = {};
    float heights[EBBON_MINUTES];
    ebbon(&date, &st, amplitudes, phase_lags, heights);
    return st;
}

ebbon_date next_day(ebbon_date d, int32_t days) {
    d.day += days;  // the export's calendar continues the count
    return d;
}

}  // namespace

// In the module's own zone the search gives the export's bits, events or
// none (midnight sun, polar night, a NaN latitude).
TEST(sun_times_at, module_zone_gives_the_exports_bits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        position where;
        ebbon_date date;
    } cases[] = {
        {{"equator, March equinox", 0.0f, 0.0f, 135.0f, 0.0f}, {2013, 3, 20}},
        {{"35 30 N, December solstice", 35.0f, 30.0f, 135.0f, 0.0f}, {2013, 12, 21}},
        {{"70 N, midnight sun", 70.0f, 0.0f, 135.0f, 0.0f}, {2013, 6, 21}},
        {{"70 N, polar night", 70.0f, 0.0f, 135.0f, 0.0f}, {2013, 12, 21}},
        {{"67 N, rise without set", 67.0f, 0.0f, 135.0f, 0.0f}, {2013, 6, 1}},
        {{"60 N at 0 E, set before rise", 60.0f, 0.0f, 0.0f, 0.0f}, {2013, 3, 20}},
        {{"equator at 135 W, two rises", 0.0f, 0.0f, -135.0f, 0.0f}, {2013, 4, 2}},
        {{"Seattle", 47.0f, 36.158f, -122.0f, -20.359f}, {2025, 1, 15}},
        {{"Apra Harbor, leap day", 13.0f, 26.604f, 144.0f, 39.384f}, {2024, 2, 29}},
        {{"day 32 of January", -33.0f, -51.0f, 151.0f, 12.0f}, {2024, 1, 32}},
        {{"NaN latitude", nan, 0.0f, 135.0f, 0.0f}, {2013, 3, 20}},
    };
    for (const auto &c : cases) {
        const ebbon_station want = export_sun(c.date, c.where);
        float rise = 1.0f, set = 1.0f;
        ebbon_core::sun_times_at(&c.date, c.where.latitude(), c.where.longitude(), EBBON_ZONE_MINUTES, &rise, &set);
        EXPECT_EQ(float_bits(rise), float_bits(want.sunrise))
            << c.where.label << ": sunrise got " << std::hexfloat << rise << " want " << want.sunrise;
        EXPECT_EQ(float_bits(set), float_bits(want.sunset))
            << c.where.label << ": sunset got " << std::hexfloat << set << " want " << want.sunset;
    }
}

// Other zones see the export's crossings at the same instants: every
// sunrise and sunset of a local day in the zone is one of the export's
// module days around it, to within the search's tolerance (1e-4 radians of
// altitude, up to 3 seconds here at 55 degrees) and the truncation to whole
// seconds; a zone mishandled by an hour or a minute is far outside.  At
// these positions every day of every zone has one of each.
TEST(sun_times_at, other_zones_see_the_same_instants) {
    const position places[] = {
        {"equator", 0.0f, 0.0f, 135.0f, 0.0f},
        {"35 30 N 135 E", 35.0f, 30.0f, 135.0f, 0.0f},
        {"Apra Harbor", 13.0f, 26.604f, 144.0f, 39.384f},
        {"33 51 S 151 12 E", -33.0f, -51.0f, 151.0f, 12.0f},
        {"55 N 100 E", 55.0f, 0.0f, 100.0f, 0.0f},
    };
    const int32_t zones[] = {-300, 0, 345, 480, 540, 570, 720};
    const ebbon_date dates[] = {{2013, 3, 20}, {2013, 6, 21}, {2024, 2, 29}, {2024, 12, 31}, {2025, 1, 15}};
    int compared = 0;
    for (const position &p : places) {
        for (const ebbon_date &date : dates) {
            // The module days that a local day of any of these zones meets.
            int64_t rises[4], sets[4];
            for (int k = 0; k < 4; ++k) {
                const ebbon_date d = next_day(date, k - 1);
                const ebbon_station st = export_sun(d, p);
                rises[k] = event_second(d, EBBON_ZONE_MINUTES, st.sunrise);
                sets[k] = event_second(d, EBBON_ZONE_MINUTES, st.sunset);
                ASSERT_NE(st.sunrise, EBBON_NO_EVENT) << p.label;
                ASSERT_NE(st.sunset, EBBON_NO_EVENT) << p.label;
            }
            for (int32_t zone : zones) {
                float rise = 0.0f, set = 0.0f;
                ebbon_core::sun_times_at(&date, p.latitude(), p.longitude(), zone, &rise, &set);
                for (const auto &[minutes, module_events, kind] :
                     {std::tuple{rise, rises, "sunrise"}, std::tuple{set, sets, "sunset"}}) {
                    ASSERT_NE(minutes, EBBON_NO_EVENT) << p.label << " zone " << zone << " " << kind;
                    EXPECT_TRUE(minutes >= 0.0f && minutes < 1440.0f) << minutes;
                    const int64_t at = event_second(date, zone, minutes);
                    int64_t nearest = module_events[0];
                    for (int k = 1; k < 4; ++k)
                        if (std::llabs(module_events[k] - at) < std::llabs(nearest - at)) nearest = module_events[k];
                    EXPECT_LE(std::llabs(nearest - at), 5)
                        << p.label << " " << date.year << "-" << date.month << "-" << date.day << " zone " << zone
                        << " " << kind << ": got second " << at << " (minutes " << minutes << "), the module's "
                        << nearest;
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 5 * 5 * 7 * 2);
}

// Where the sun does not cross -0.9 degrees on the local day, in any zone.
TEST(sun_times_at, no_event_is_the_marker) {
    const ebbon_date june{2013, 6, 21}, december{2013, 12, 21};
    for (int32_t zone : {-600, 0, 540}) {
        for (const ebbon_date &date : {june, december}) {
            float rise = 0.0f, set = 0.0f;
            ebbon_core::sun_times_at(&date, 80.0, 10.0, zone, &rise, &set);
            EXPECT_EQ(float_bits(rise), float_bits(EBBON_NO_EVENT)) << zone << ": " << rise;
            EXPECT_EQ(float_bits(set), float_bits(EBBON_NO_EVENT)) << zone << ": " << set;
        }
    }
}

namespace {

// Julian Day of 00:00 UTC of a civil date.
double julian_day(int32_t year, int32_t month, int32_t day) {
    return 2440587.5 + double(days_from_civil(year, month, day));
}

// The difference a - b of two angles in degrees, brought into [-180, 180).
double angle_difference(double a, double b) {
    const double d = std::fmod(a - b, 360.0);
    return d >= 180.0 ? d - 360.0 : d < -180.0 ? d + 360.0 : d;
}

}  // namespace

// N, p, s and h are the mean elements of the moon's orbit and of the sun:
// within 0.002 degrees of the polynomials of the astronomical almanacs
// (first-order terms in Julian centuries from J2000.0) from 1901 to 2099.
TEST(day_tide_arguments, astronomical_arguments_are_the_mean_elements) {
    double worst = 0.0;
    for (int32_t year = 1901; year <= 2099; year += 7) {
        for (int32_t month = 1; month <= 12; month += 1) {
            const ebbon_date date{year, month, 1 + (year + month) % 28};
            ebbon_core::tide_arguments a;
            ebbon_core::day_tide_arguments(&date, 0.0, &a);
            const double t = (julian_day(date.year, date.month, date.day) - 2451545.0) / 36525.0;
            const struct {
                const char *name;
                double got, want;
            } elements[] = {
                {"N", a.n, 125.04452 - 1934.136261 * t},
                {"p", a.p, 83.3532465 + 4069.0137287 * t},
                {"s", a.s, 218.3164477 + 481267.88123421 * t},
                {"h", a.h, 280.46646 + 36000.76983 * t},
            };
            for (const auto &e : elements) {
                const double d = angle_difference(e.got, e.want);
                worst = std::fmax(worst, std::fabs(d));
                EXPECT_LT(std::fabs(d), 0.002) << e.name << " " << year << "-" << month << "-" << date.day << ": got "
                                               << e.got << " want " << e.want;
            }
        }
    }
    std::printf("mean elements: largest difference %.6f degrees\n", worst);
}

// 1 January 2000: the epoch values of the arguments, and the nodal factors
// and corrections of the ten basic constituents as tabulated for that day
// (the same table as the basic nodal factors' test), with M4 as M2 squared.
TEST(day_tide_arguments, first_of_january_2000) {
    const ebbon_date date{2000, 1, 1};
    ebbon_core::tide_arguments a;
    ebbon_core::day_tide_arguments(&date, 0.0, &a);
    EXPECT_EQ(a.n, 125.071);
    EXPECT_EQ(a.p, 83.298);
    EXPECT_EQ(a.s, 211.728);
    EXPECT_EQ(a.h, 279.974);
    const struct {
        int index;
        const char *symbol;
        double f, u;
    } rows[] = {
        {2, "Mm", 1.074255, 0.0},
        {4, "Mf", 0.806665, -22.050136},
        {9, "O1", 0.907738, 10.149337},
        {16, "K1", 0.943490, -7.909318},
        {20, "J1", 0.923917, -11.900800},
        {22, "OO1", 0.716867, -33.950936},
        {30, "M2", 1.021764, -1.751463},
        {37, "K2", 0.855328, -15.169199},
        {33, "L2", 1.189661, -7.044865},
        {11, "M1", 1.011046, 58.269962},
        {47, "M4", 1.021764 * 1.021764, 2 * -1.751463},
        {35, "S2", 1.0, 0.0},
    };
    for (const auto &r : rows) {
        EXPECT_NEAR(a.node_f[r.index], r.f, 2e-6) << r.symbol << " f got " << a.node_f[r.index];
        EXPECT_NEAR(a.node_u[r.index], r.u, 2e-6) << r.symbol << " u got " << a.node_u[r.index];
    }
}

// The phase arguments are the textbook equilibrium arguments V0 in s, h and
// p at 00:00 UTC, plus u, plus species times the east longitude, minus
// nine hours of the constituent's speed (00:00 UTC+9 is 15:00 UTC the day
// before), on several days and at several longitudes; the speeds are the
// textbook speeds; and a malformed date is counted as the export counts it.
TEST(day_tide_arguments, phase_arguments_are_the_equilibrium_arguments) {
    const struct {
        int index;
        const char *symbol;
        int species;
        double speed;              // degrees per hour
        double s, h, p, constant;  // V0 = s * S + h * H + p * P + constant
    } rows[] = {
        {30, "M2", 2, 28.9841042, -2, 2, 0, 0},   {35, "S2", 2, 30.0, 0, 0, 0, 0},
        {27, "N2", 2, 28.4397295, -3, 2, 1, 0},   {37, "K2", 2, 30.0821373, 0, 2, 0, 0},
        {16, "K1", 1, 15.0410686, 0, 1, 0, 90},   {9, "O1", 1, 13.9430356, -2, 1, 0, 270},
        {14, "P1", 1, 14.9589314, 0, -1, 0, 270}, {4, "Mf", 0, 1.0980331, 2, 0, 0, 0},
        {47, "M4", 4, 57.9682084, -4, 4, 0, 0},   {0, "Sa", 0, 0.0410686, 0, 1, 0, 0},
    };
    const ebbon_date dates[] = {{2000, 1, 1}, {2024, 3, 1}, {2025, 1, 15}, {1905, 7, 4}, {2090, 11, 30}};
    for (const ebbon_date &date : dates) {
        for (double longitude : {0.0, 135.0, -122.339317, 144.6564}) {
            ebbon_core::tide_arguments a;
            ebbon_core::day_tide_arguments(&date, longitude, &a);
            for (const auto &r : rows) {
                const double v0 = r.s * a.s + r.h * a.h + r.p * a.p + r.constant;
                const double want = v0 + a.node_u[r.index] + r.species * longitude - 9.0 * r.speed;
                EXPECT_NEAR(angle_difference(a.phase_arg[r.index], want), 0.0, 1e-6)
                    << r.symbol << " " << date.year << "-" << date.month << "-" << date.day << " at " << longitude
                    << ": got " << a.phase_arg[r.index] << " want " << want;
                EXPECT_NEAR(a.speed[r.index], r.speed, 1e-7) << r.symbol << ": got " << a.speed[r.index];
            }
        }
    }
    // Month 13, day 1 counts as the day after 31 December of that year (day
    // 32 of December), bit for bit.
    ebbon_core::tide_arguments month_13, day_32;
    const ebbon_date a{2023, 13, 1}, b{2023, 12, 32};
    ebbon_core::day_tide_arguments(&a, 135.0, &month_13);
    ebbon_core::day_tide_arguments(&b, 135.0, &day_32);
    EXPECT_EQ(test_support::double_bits(month_13.s), test_support::double_bits(day_32.s));
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i)
        EXPECT_EQ(test_support::double_bits(month_13.phase_arg[i]), test_support::double_bits(day_32.phase_arg[i]))
            << i;
}
