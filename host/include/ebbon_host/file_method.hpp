// A harmonics file's own method of prediction: every constituent of a
// station, each with the file's node factor of the year and its
// equilibrium argument at the start of the year, in double precision; and
// the same heights formed by the module, a module day at a time.
//
// The term of constituent c at T hours after 00:00 UTC on 1 January of
// year Y is
//   A_c × F_c(Y) × cos(speed_c × T + V_c(Y) − G_c),
// A the amplitude, F and V the file's yearly node factor and equilibrium
// argument, G the Greenwich epoch (the file's epoch referred to UTC, as
// greenwich_epoch forms it); the height is the sum of the terms plus the
// datum offset.  Within an hour of a New Year the results of the two
// years' tables are blended: h = h_old + w(x) × (h_new − h_old), x the
// hours from the New Year, w the smooth step of new_year_weight.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "ebbon.h"
#include "ebbon_host/harmonics.hpp"

namespace ebbon_host {

struct Station;

// The weight of the new year's result at x hours from a New Year: 0 for
// x <= -1, 1 for x >= 1, and between them 1/2 + x (15 − 10 x² + 3 x⁴) / 16,
// whose first and second derivatives are continuous everywhere.
double new_year_weight(double x);
double new_year_weight_rate(double x);  // dw/dx

// UTC minutes since 1970-01-01 00:00 of 00:00 UTC on 1 January of a year.
std::int64_t year_start_minutes(int year);

// One constituent of a station by the file's method.
struct FileTerm {
    std::size_t constituent;  // row of the file's tables
    double amplitude;         // station units
    double speed;             // degrees per hour, the file's
    double greenwich;         // Greenwich epoch G, degrees
};

// The file's method at one reference station.  The yearly tables of the
// station's constituents are copied, so the model outlives the index.
class FileTides {
public:
    // The constituents of `station` (reference station of the file
    // `tables`), their epochs referred to the station's meridian.
    FileTides(const HarmonicsFileInfo& tables, std::span<const FileConstituent> constituents, int meridian_minutes,
              double datum_offset);

    // The height at a UTC instant (minutes since 1970-01-01 00:00 UTC,
    // fractional), station units; NaN where a year the instant needs lies
    // outside the tables.
    double height(double utc_minutes) const;
    // dh/dt at the instant, station units per hour, the same way.
    double rate(double utc_minutes) const;

    int first_year() const { return first_year_; }
    int last_year() const { return first_year_ + year_count_ - 1; }
    bool has_year(int year) const { return year >= first_year_ && year <= last_year(); }

    const std::vector<FileTerm>& terms() const { return terms_; }
    double datum_offset() const { return datum_; }
    double node_factor(std::size_t term, int year) const {
        return node_factors_[term * std::size_t(year_count_) + std::size_t(year - first_year_)];
    }
    double equilibrium_argument(std::size_t term, int year) const {
        return arguments_[term * std::size_t(year_count_) + std::size_t(year - first_year_)];
    }

    // The same model with amplitudes and datum offset times `factor` (a
    // change of units).
    FileTides scaled(double factor) const;
    // The same model with another datum offset (heights above another datum).
    FileTides with_datum_offset(double offset) const {
        FileTides t = *this;
        t.datum_ = offset;
        return t;
    }

    // The terms' sum with the tables of `year` alone, `hours` after its
    // start (before or after the year too), without the datum offset; and
    // its derivative per hour.
    double year_sum(int year, double hours) const;
    double year_rate(int year, double hours) const;

    // For each of the module's constituents, the term that takes its place
    // (the term of the module constituent's speed, within 1e-5 degrees per
    // hour; the first such of the station), or -1.
    const std::array<int, EBBON_CONSTITUENTS>& slots() const { return slots_; }

private:
    std::vector<FileTerm> terms_;
    int first_year_ = 0, year_count_ = 0;
    std::vector<float> node_factors_, arguments_;  // term × year, the file's floats
    double datum_ = 0;
    std::array<int, EBBON_CONSTITUENTS> slots_{};
};

// The module's constituent speeds, degrees per hour, the very constants its
// synthesis advances each term by (ebbon_core::tide_arguments::speed).
const std::array<double, EBBON_CONSTITUENTS>& module_speeds();

// The 1440 heights and the sun times of a module day (days since 1970 of
// its UTC+9 date) at a station with file tides, by the file's method
// through the module: for each year the day needs (two on the module day
// of 1 January), one call of the module whose inputs make each of its
// terms the file's term that takes its place, A × F(Y) / f and a phase lag
// shifted by the module's phase argument of the day against the file's;
// the other terms summed here in double and added to the module's heights;
// the years blended near New Year; each height rounded once to float.
// False, with nothing written, where a year lies outside the tables.
bool file_method_day(const FileTides& tides, const Station& station, long module_day,
                     std::array<float, EBBON_MINUTES>& heights, float& sunrise, float& sunset);

}  // namespace ebbon_host
