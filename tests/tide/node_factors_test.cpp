// Nodal factors of all constituents from the ten basic ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tide/tide.h"

namespace {

// Basic entries of the worked example; Mm, Mf, J1, OO1, L2, M1 get values
// of their own so that a wrong source shows up.
eb::tide_day worked_example() {
    const double f[eb::basic_count] = {1.01, 1.02, 1.2, 1.1, 1.03, 1.04, 0.9, 1.2, 1.05, 1.06};
    const double u[eb::basic_count] = {0.5, 0.25, 10.0, -8.0, 3.0, 4.0, -2.0, -16.0, 6.0, 7.0};
    eb::tide_day day{};
    std::memcpy(day.basic_node_f, f, sizeof f);
    std::memcpy(day.basic_node_u, u, sizeof u);
    eb::assign_node_factors(day);
    return day;
}

}  // namespace

TEST(assign_node_factors, worked_example) {
    const eb::tide_day day = worked_example();
    struct {
        int index;
        const char *symbol;
        double f;
        double u;
    } rows[] = {
        {47, "M4", 0.81, -4},    {54, "M6", 0.729, -6},  {42, "M3", 0.853815, -3}, {57, "2MK6", 0.972, -20},
        {44, "MK3", 0.99, -10},  {41, "MO3", 1.08, 8},   {23, "OQ2", 1.44, 20},    {3, "MSf", 0.9, 2},
        {40, "2SM2", 0.9, 2},    {21, "SO1", 1.2, -10},  {38, "MSN2", 0.81, -4},   {24, "MNS2", 0.81, -4},
        {31, "MKS2", 1.08, -18}, {39, "KJ2", 1.133, -5}, {12, "chi1", 1.03, 3},    {22, "OO1", 1.04, 4},
        {4, "Mf", 1.02, 0.25},   {2, "Mm", 1.01, 0.5},
    };
    for (const auto &r : rows) {
        EXPECT_NEAR(day.node_f[r.index], r.f, 5e-7) << r.symbol;
        EXPECT_NEAR(day.node_u[r.index], r.u, 1e-12) << r.symbol;
    }
    // Powers are formed by repeated multiplication, as written.
    EXPECT_EQ(day.node_f[54], 0.9 * (0.9 * 0.9));
    EXPECT_EQ(day.node_f[42], std::sqrt(0.9 * (0.9 * 0.9)));
    EXPECT_EQ(day.node_f[57], 1.2 * (0.9 * 0.9));
}

TEST(assign_node_factors, solar_constituents_are_constant_and_special_rows_copied) {
    const eb::tide_day day = worked_example();
    for (int i : {0, 1, 13, 14, 15, 17, 18, 34, 35, 36, 51}) {
        EXPECT_EQ(day.node_f[i], 1.0) << eb::constituent_symbol[i];
        EXPECT_EQ(day.node_u[i], 0.0) << eb::constituent_symbol[i];
    }
    EXPECT_EQ(day.node_f[eb::idx_l2], day.basic_node_f[eb::basic_l2]);
    EXPECT_EQ(day.node_u[eb::idx_l2], day.basic_node_u[eb::basic_l2]);
    EXPECT_EQ(day.node_f[eb::idx_m1], day.basic_node_f[eb::basic_m1]);
    EXPECT_EQ(day.node_u[eb::idx_m1], day.basic_node_u[eb::basic_m1]);
}
