// Speeds of the 60 constituents against their published eight-decimal values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "tide/tide.h"

namespace {

// The decimal stays text so that strtod yields the double nearest to the published value. The
// index is stored explicitly and selects the entry of eb::speed to compare.
struct speed_row {
    int index;
    const char *symbol;
    const char *decimal;  // degrees per hour, eight decimals
};

// Published speeds, degrees per hour.
// clang-format off
const speed_row published_speeds[eb::constituent_count] = {
    { 0, "Sa", "0.04106864"},
    { 1, "Ssa", "0.08213728"},
    { 2, "Mm", "0.54437471"},
    { 3, "MSf", "1.01589576"},
    { 4, "Mf", "1.09803304"},
    { 5, "2Q1", "12.85428618"},
    { 6, "σ1", "12.92713984"},
    { 7, "Q1", "13.39866089"},
    { 8, "ρ1", "13.47151455"},
    { 9, "O1", "13.94303560"},
    {10, "MP1", "14.02517288"},
    {11, "M1", "14.49205212"},
    {12, "χ1", "14.56954759"},
    {13, "π1", "14.91786272"},
    {14, "P1", "14.95893136"},
    {15, "S1", "15.00000000"},
    {16, "K1", "15.04106864"},
    {17, "ψ1", "15.08213728"},
    {18, "φ1", "15.12320592"},
    {19, "θ1", "15.51258969"},
    {20, "J1", "15.58544335"},
    {21, "SO1", "16.05696440"},
    {22, "OO1", "16.13910168"},
    {23, "OQ2", "27.34169649"},
    {24, "MNS2", "27.42383377"},
    {25, "2N2", "27.89535482"},
    {26, "μ2", "27.96820848"},
    {27, "N2", "28.43972953"},
    {28, "ν2", "28.51258319"},
    {29, "OP2", "28.90196696"},
    {30, "M2", "28.98410424"},
    {31, "MKS2", "29.06624152"},
    {32, "λ2", "29.45562529"},
    {33, "L2", "29.52847895"},
    {34, "T2", "29.95893136"},
    {35, "S2", "30.00000000"},
    {36, "R2", "30.04106864"},
    {37, "K2", "30.08213728"},
    {38, "MSN2", "30.54437471"},
    {39, "KJ2", "30.62651199"},
    {40, "2SM2", "31.01589576"},
    {41, "MO3", "42.92713984"},
    {42, "M3", "43.47615636"},
    {43, "SO3", "43.94303560"},
    {44, "MK3", "44.02517288"},
    {45, "SK3", "45.04106864"},
    {46, "MN4", "57.42383377"},
    {47, "M4", "57.96820848"},
    {48, "SN4", "58.43972953"},
    {49, "MS4", "58.98410424"},
    {50, "MK4", "59.06624152"},
    {51, "S4", "60.00000000"},
    {52, "SK4", "60.08213728"},
    {53, "2MN6", "86.40793801"},
    {54, "M6", "86.95231272"},
    {55, "MSN6", "87.42383377"},
    {56, "2MS6", "87.96820848"},
    {57, "2MK6", "88.05034576"},
    {58, "2SM6", "88.98410424"},
    {59, "MSK6", "89.06624152"},
};

// Rows whose speed is one unit in the last place away from the double
// nearest the eight-decimal value: the defined bits, and the direction.
struct one_ulp_row {
    int index;
    // A hexadecimal literal names the double exactly, with no decimal rounding in between.
    double bits;  // the speed, exactly
    bool above;   // above the nearest double of the decimal value
};

// Speeds are formed from rates, as in 15.0 - 2.0 * 0.04106864 for pi1, and rounding in such sums
// can end one step beside the nearest double. Any constituent not listed here must equal the
// nearest double exactly, so a change in the order of the arithmetic may require this table to
// change.
const one_ulp_row one_ulp_rows[] = {
    { 7, 0x1.acc1d47b97d10p+3, true},   // Q1
    {12, 0x1.d239bbde12198p+3, false},  // chi1
    {21, 0x1.00e95380b0949p+4, true},   // SO1
    {24, 0x1.b6c805eb51723p+4, false},  // MNS2
    {26, 0x1.bf7dc82cd4f53p+4, false},  // mu2
    {33, 0x1.d874a657edfdbp+4, true},   // L2
    {41, 0x1.576ac84adcf30p+5, false},  // MO3
    {50, 0x1.d887a9a2504c8p+5, true},   // MK4
    {55, 0x1.5db2017ad45c8p+6, false},  // MSN6
    {59, 0x1.6443d4d128263p+6, false},  // MSK6
};
// clang-format on

const one_ulp_row *find_one_ulp_row(int index) {
    // A null result is the normal case: it tells the caller to expect the nearest double itself.
    for (const one_ulp_row &r : one_ulp_rows) {
        if (r.index == index) return &r;
    }
    return nullptr;
}

}  // namespace

TEST(speed, matches_published_speeds_to_the_last_bit) {
    for (const speed_row &row : published_speeds) {
        const double nearest = std::strtod(row.decimal, nullptr);
        const double got = eb::speed[row.index];
        // A listed row is checked twice: against its fixed bits, and against the neighbour of the
        // nearest double on the stated side. The second check ties the hexadecimal literal to the
        // published decimal, so a mistyped literal cannot pass.
        if (const one_ulp_row *r = find_one_ulp_row(row.index)) {
            EXPECT_EQ(got, r->bits) << row.symbol << ": got " << std::hexfloat << got << " want " << r->bits;
            // 100.0 and 0.0 only give nextafter a direction. They work for the whole table because
            // the speeds lie between 0.04 and 89.07.
            EXPECT_EQ(got, std::nextafter(nearest, r->above ? 100.0 : 0.0))
                << row.symbol << ": got " << std::hexfloat << got << " nearest " << nearest;
        } else {
            EXPECT_EQ(got, nearest) << row.symbol << " got " << std::hexfloat << got << " want " << nearest;
        }
    }
}

TEST(speed, stated_values) {
    // The solar speeds are whole multiples of 15 degrees per hour, which doubles hold exactly.
    EXPECT_EQ(eb::speed[eb::idx_s1], 15.0);
    EXPECT_EQ(eb::speed[eb::idx_s2], 30.0);
    EXPECT_EQ(eb::speed[eb::idx_s4], 60.0);
    EXPECT_EQ(eb::speed[0], 0.04106864);                // Sa: the h rate itself
    EXPECT_EQ(eb::speed[1], 2.0 * eb::speed[0]);        // Ssa
    // The product is 14.91786272, the published pi1 speed. The perigee's motion is left out of the
    // rate and appears only as a fixed angle in arg_const.
    EXPECT_EQ(eb::speed[13], 15.0 - 2.0 * 0.04106864);  // pi1 has no solar-perigee rate
}

TEST(speed, strictly_increasing) {
    // The bound i + 1 keeps the right-hand index inside the table. The closest neighbours, such as
    // P1, S1 and K1, are 0.04106864 apart, far more than rounding can close.
    for (int i = 0; i + 1 < eb::constituent_count; ++i) {
        EXPECT_LT(eb::speed[i], eb::speed[i + 1]) << i;
    }
}

// A speed is the hourly rate of its argument, so the multipliers of s, h and p must be the same in
// both column sets. The longitude multiplier equals the species, the number of cycles per day: 2
// for S2, whose argument takes 2 * longitude.
TEST(constituent_table, argument_columns_agree_with_speed_columns) {
    const std::set<int> allowed_constants = {0, 90, 180, 270};
    const std::set<int> solar_perigee_rows = {13, 17, 34, 36};  // pi1 psi1 T2 R2
    for (int i = 0; i < eb::constituent_count; ++i) {
        EXPECT_EQ(eb::arg_s[i], eb::speed_s[i]) << i;
        EXPECT_EQ(eb::arg_h[i], eb::speed_h[i]) << i;
        EXPECT_EQ(eb::arg_p[i], eb::speed_p[i]) << i;
        EXPECT_EQ(eb::arg_lon[i], eb::speed_species[i]) << i;
        // These four rows hold angles that are not multiples of 90, so they skip the general check
        // and are pinned one by one after the loop.
        if (solar_perigee_rows.count(i) == 0) {
            EXPECT_TRUE(allowed_constants.count(eb::arg_const[i])) << i;
        }
        if (i > 0) {
            // Equal neighbours are allowed because many constituents share a species. The rule is
            // that each species forms one contiguous block in ascending order.
            EXPECT_LE(eb::speed_species[i - 1], eb::speed_species[i]) << i;
        }
    }
    // The four values fit a solar perigee held at 283 degrees: 283 - 90 = 193, 90 - 283 + 360 =
    // 167, 283 itself, and 180 - 283 + 360 = 257. Changing that angle means changing all four
    // together.
    EXPECT_EQ(eb::arg_const[13], 193);
    EXPECT_EQ(eb::arg_const[17], 167);
    EXPECT_EQ(eb::arg_const[34], 283);
    EXPECT_EQ(eb::arg_const[36], 257);
}
