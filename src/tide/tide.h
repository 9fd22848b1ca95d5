// tide.h - the tide subsystem: constituent table, astronomical arguments,
// nodal factors, phase arguments and the minute-by-minute harmonic sum.
//
// Angles are degrees throughout and are never reduced modulo 360; each is
// multiplied by tide_deg_to_rad just before a sine or cosine.  Every per-
// constituent table is indexed by the constituent index 0..59 (Sa .. MSK6).
#ifndef EBBON_TIDE_TIDE_H
#define EBBON_TIDE_TIDE_H

#include <array>
#include <cstdint>

namespace eb {

constexpr int constituent_count = 60;
constexpr int basic_count = 10;
constexpr int minutes_per_day = 1440;

// Constituent indices used by name elsewhere.
enum constituent_index : int {
    idx_sa = 0,
    idx_m1 = 11,
    idx_s1 = 15,
    idx_k1 = 16,
    idx_m2 = 30,
    idx_l2 = 33,
    idx_s2 = 35,
    idx_s4 = 51
};

// Index of each basic constituent in basic_node_f / basic_node_u.
enum basic_index : int {
    basic_mm = 0,
    basic_mf,
    basic_o1,
    basic_k1,
    basic_j1,
    basic_oo1,
    basic_m2,
    basic_k2,
    basic_l2,
    basic_m1
};

// Degree-to-radian factor of the tide subsystem: 3.141592654 / 180, not the
// full-precision pi / 180.
constexpr double tide_deg_to_rad = 0.017453292522222223;

// Constant constituent table, one array per column (constituents.cpp).
extern const int32_t speed_species[constituent_count];
extern const int32_t speed_s[constituent_count];
extern const int32_t speed_h[constituent_count];
extern const int32_t speed_p[constituent_count];
extern const int32_t arg_s[constituent_count];
extern const int32_t arg_h[constituent_count];
extern const int32_t arg_p[constituent_count];
extern const int32_t arg_const[constituent_count];
extern const int32_t arg_lon[constituent_count];
extern const char *const constituent_symbol[constituent_count];

// Nodal coefficients c0..c6 (rows) of Mm, Mf, O1, K1, J1, OO1, M2, K2 (columns).
extern const double basic_node_coef[7][8];

// Angular speeds, degrees per hour, formed from the speed columns when the
// module is compiled (constituents.cpp gives the rule).
extern const std::array<double, constituent_count> speed;

// One station-day of the tide: the working tables of one call, filled in
// the order of the fields and owned by whoever computes the day (the entry
// keeps it on its stack), so calls share nothing.
struct tide_day {
    double amplitude[constituent_count];  // height unit
    double phase_lag[constituent_count];  // degrees
    double station_longitude;             // degrees, east positive
    double basic_node_f[basic_count];     // dimensionless
    double basic_node_u[basic_count];     // degrees
    double node_f[constituent_count];     // dimensionless
    double node_u[constituent_count];     // degrees
    double phase_arg[constituent_count];  // degrees at local midnight
};

// The day's astronomical arguments, degrees, unreduced.
struct astro_arguments {
    double n;  // longitude of the moon's ascending node N
    double p;  // longitude of the lunar perigee
    double s;  // mean longitude of the moon
    double h;  // mean longitude of the sun
};

astro_arguments astronomical_arguments(int32_t year, int32_t day_number);
void basic_node_factors(tide_day &day, double n, double p);
void assign_node_factors(tide_day &day);
void phase_arguments(tide_day &day, double s, double h, double p);
void equilibrium_arguments(tide_day &day, const int32_t *year, const int32_t *day_number);

}  // namespace eb

#endif
