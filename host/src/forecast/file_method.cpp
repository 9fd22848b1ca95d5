/*
 * Predicts heights from a harmonics file's constituents, using its node factors and equilibrium
 * arguments for each year, with time counted from that year's start in UTC. FileTides answers for
 * single instants with a height or a rate. file_method_day fills a whole module day, sending the
 * terms that match a module slot through ebbon and adding the others directly. Both blend the sums
 * of two years within an hour of New Year, since the yearly values change there. Years outside the
 * tables give NaN or false.
 */
#include "ebbon_host/file_method.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ebbon_core.h"
#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/constituents.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {
namespace {

constexpr double radians = 3.141592653589793 / 180;

// A slot's speed and the file's may differ by this much (degrees per
// hour; the file's PI1, PSI1, T2 and R2 are 1.9e-6 from the module's): the
// phases are matched at the middle of the day, so over the half day either
// side a term moves by at most 1.2e-4 degrees, 2e-6 radians.
constexpr double speed_tolerance = 1e-5;

// The module's node factor of a slot must be at least this for the file's
// term to go through it (the amplitude is divided by it).
constexpr double smallest_module_factor = 0.01;

// fmod keeps the sign of its argument, so -30 stays -30 and becomes 330 here. A tiny negative
// value plus 360 can round to exactly 360, which the last line turns into 0 to keep the result
// below 360.
double reduced(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    return r >= 360.0 ? 0.0 : r;
}

// Days since 1970 of the year containing a UTC minute.
int year_of_minute(double utc_minutes) { return civil_from_days(long(std::floor(utc_minutes / EBBON_MINUTES))).year; }

}  // namespace

// Rises from 0 at x = -1 through 0.5 at 0 to 1 at x = 1, where the bracket gives 15 - 7 = 8 and 8
// / 16 is added to 0.5. Its slope is 0 at both ends, so the blended rate has no jump there.
double new_year_weight(double x) {
    if (x <= -1) return 0;
    if (x >= 1) return 1;
    const double x2 = x * x;
    return 0.5 + x * (15 - x2 * (10 - 3 * x2)) / 16;
}

double new_year_weight_rate(double x) {
    if (x <= -1 || x >= 1) return 0;
    const double x2 = x * x;
    return 15.0 / 16 * (1 - x2) * (1 - x2);
}

std::int64_t year_start_minutes(int year) { return std::int64_t(days_from_civil({year, 1, 1})) * EBBON_MINUTES; }

// Computed on the first call and kept. The date and longitude are arbitrary inputs: the speeds are
// used as the same for all days and places.
const std::array<double, EBBON_CONSTITUENTS>& module_speeds() {
    static const std::array<double, EBBON_CONSTITUENTS> speeds = [] {
        const ebbon_date date{2000, 1, 1};
        ebbon_core::tide_arguments a{};
        ebbon_core::day_tide_arguments(&date, 0.0, &a);
        std::array<double, EBBON_CONSTITUENTS> s{};
        std::copy(std::begin(a.speed), std::end(a.speed), s.begin());
        return s;
    }();
    return speeds;
}

FileTides::FileTides(const HarmonicsFileInfo& tables, std::span<const FileConstituent> constituents,
                     int meridian_minutes, double datum_offset)
    : first_year_(tables.first_year), year_count_(tables.year_count), datum_(datum_offset) {
    slots_.fill(-1);
    const auto& speeds = module_speeds();
    terms_.reserve(constituents.size());
    node_factors_.reserve(constituents.size() * std::size_t(year_count_));
    arguments_.reserve(constituents.size() * std::size_t(year_count_));
    for (const FileConstituent& c : constituents) {
        const std::size_t k = std::size_t(c.index);
        const double speed = tables.speeds[k];
        terms_.push_back({k, double(c.amplitude), speed, greenwich_epoch(c.epoch, speed, meridian_minutes)});
        for (int y = 0; y < year_count_; ++y) {
            // The file's tables are indexed by constituent, then year: with 3 years, constituent 2
            // in the second year is at 2 * 3 + 1 = 7. The copies follow the order of terms_
            // instead, so later lookups use the term's position.
            node_factors_.push_back(tables.node_factors[k * std::size_t(year_count_) + std::size_t(y)]);
            arguments_.push_back(tables.equilibrium_arguments[k * std::size_t(year_count_) + std::size_t(y)]);
        }
        // A term takes at most one slot, and a slot keeps the first term that claims it. A term
        // left without a slot is not lost: file_method_day adds it directly.
        for (int i = 0; i < EBBON_CONSTITUENTS; ++i)
            if (slots_[i] < 0 && std::fabs(speed - speeds[i]) < speed_tolerance) {
                slots_[i] = int(terms_.size() - 1);
                break;
            }
    }
}

FileTides FileTides::scaled(double factor) const {
    FileTides t = *this;
    for (FileTerm& term : t.terms_) term.amplitude *= factor;
    t.datum_ *= factor;
    return t;
}

// The hours may be negative or run past the year's end, which the blend around New Year relies on.
// The year itself must be in the tables, and the datum is left to the caller.
double FileTides::year_sum(int year, double hours) const {
    double sum = 0;
    for (std::size_t j = 0; j < terms_.size(); ++j) {
        const FileTerm& c = terms_[j];
        sum += c.amplitude * node_factor(j, year) *
               std::cos((c.speed * hours + equilibrium_argument(j, year) - c.greenwich) * radians);
    }
    return sum;
}

double FileTides::year_rate(int year, double hours) const {
    double sum = 0;
    for (std::size_t j = 0; j < terms_.size(); ++j) {
        const FileTerm& c = terms_[j];
        sum -= c.amplitude * node_factor(j, year) * c.speed * radians *
               std::sin((c.speed * hours + equilibrium_argument(j, year) - c.greenwich) * radians);
    }
    return sum;
}

namespace {

// The two years of the New Year nearest to a UTC minute, and x, the hours
// from it; one year (old == new) beyond an hour from any.
struct YearsAt {
    int old_year, new_year;
    double x;
};

YearsAt years_at(double utc_minutes) {
    const int year = year_of_minute(utc_minutes);
    const double since = (utc_minutes - double(year_start_minutes(year))) / 60;
    // Half past midnight on 1 January gives the year before, the new year and x = 0.5; 23:30 on 31
    // December gives the ending year, the next one and x = -0.5.
    if (since < 1) return {year - 1, year, since};
    const double until = (double(year_start_minutes(year + 1)) - utc_minutes) / 60;
    if (until < 1) return {year, year + 1, -until};
    return {year, year, 0};
}

}  // namespace

double FileTides::height(double utc_minutes) const {
    const YearsAt at = years_at(utc_minutes);
    // Near New Year both years are needed, so the first hour of the first year in the tables and
    // the last hour of the last year give NaN too.
    if (!has_year(at.old_year) || !has_year(at.new_year)) return std::numeric_limits<double>::quiet_NaN();
    const auto sum = [&](int year) { return year_sum(year, (utc_minutes - double(year_start_minutes(year))) / 60); };
    const double old_sum = sum(at.old_year);
    if (at.old_year == at.new_year) return old_sum + datum_;
    return old_sum + new_year_weight(at.x) * (sum(at.new_year) - old_sum) + datum_;
}

double FileTides::rate(double utc_minutes) const {
    const YearsAt at = years_at(utc_minutes);
    if (!has_year(at.old_year) || !has_year(at.new_year)) return std::numeric_limits<double>::quiet_NaN();
    const auto hours = [&](int year) { return (utc_minutes - double(year_start_minutes(year))) / 60; };
    const double old_rate = year_rate(at.old_year, hours(at.old_year));
    if (at.old_year == at.new_year) return old_rate;
    const double old_sum = year_sum(at.old_year, hours(at.old_year));
    const double new_sum = year_sum(at.new_year, hours(at.new_year));
    const double new_rate = year_rate(at.new_year, hours(at.new_year));
    // The product rule on old + w * (new - old): the last term is the part of the rate that comes
    // from the weight itself changing.
    return old_rate + new_year_weight(at.x) * (new_rate - old_rate) + new_year_weight_rate(at.x) * (new_sum - old_sum);
}

bool file_method_day(const FileTides& tides, const Station& station, long module_day,
                     std::array<float, EBBON_MINUTES>& heights, float& sunrise, float& sunset) {
    const std::int64_t start = std::int64_t(module_day) * EBBON_MINUTES - EBBON_ZONE_MINUTES;  // UTC minute
    // The hour added at each end is the reach of the blend. The range is little more than a day,
    // so it touches at most two years. When one is not covered, the return comes before any output
    // is written.
    const int first = year_of_minute(double(start - 60));
    const int last = year_of_minute(double(start + EBBON_MINUTES - 1 + 60));
    for (int y = first; y <= last; ++y)
        if (!tides.has_year(y)) return false;

    const CivilDate date = civil_from_days(module_day);
    const ebbon_date d{date.year, date.month, date.day};
    ebbon_core::tide_arguments args{};
    ebbon_core::day_tide_arguments(&d, station.longitude(), &args);
    const auto& speeds = module_speeds();
    const std::vector<FileTerm>& terms = tides.terms();

    // Each year's heights at the day's minutes, in double.
    std::vector<std::array<double, EBBON_MINUTES>> sums(std::size_t(last - first + 1));
    for (int y = first; y <= last; ++y) {
        const double h0 = double(start - year_start_minutes(y)) / 60;  // hours from the year's start
        std::array<float, EBBON_CONSTITUENTS> amplitude{}, lag{};
        std::vector<bool> in_module(terms.size(), false);
        for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
            const int j = tides.slots()[i];
            if (j < 0 || !(std::fabs(args.node_f[i]) >= smallest_module_factor)) continue;
            // The module multiplies by its own node factor, so the amplitude is divided by it
            // first: 1.2 with a file factor of 1.1 and a module factor of 0.88 goes in as 1.5 and
            // comes out as 1.32.
            const FileTerm& c = terms[std::size_t(j)];
            // The module's term, f cos(ω t + P − lag) with t hours after
            // the day's start, equals the file's, F cos(ω (h0 + t) + V − G),
            // at the middle of the day.
            amplitude[i] = static_cast<float>(c.amplitude * tides.node_factor(std::size_t(j), y) / args.node_f[i]);
            // The lag is the module's phase at hour 12 less the file's: 50 and 200 degrees differ
            // by -150, which is passed as 210.
            lag[i] = static_cast<float>(
                reduced((speeds[i] * 12 + args.phase_arg[i]) -
                        (c.speed * (h0 + 12) + tides.equilibrium_argument(std::size_t(j), y) - c.greenwich)));
            in_module[std::size_t(j)] = true;
        }
        ebbon_station block{station.lat_deg,
                            station.lat_min,
                            station.lon_deg,
                            station.lon_min,
                            static_cast<float>(tides.datum_offset()),
                            0.0f,
                            0.0f};
        std::array<float, EBBON_MINUTES> out;
        ebbon(&d, &block, amplitude.data(), lag.data(), out.data());
        sunrise = block.sunrise;
        sunset = block.sunset;
        std::array<double, EBBON_MINUTES>& sum = sums[std::size_t(y - first)];
        for (int m = 0; m < EBBON_MINUTES; ++m) sum[m] = double(out[m]);
        // What the module did not take is summed here in double. Slots left unfilled have
        // amplitude 0, so no term is counted twice.
        for (std::size_t j = 0; j < terms.size(); ++j) {
            if (in_module[j]) continue;
            const FileTerm& c = terms[j];
            const double a = c.amplitude * tides.node_factor(j, y);
            const double phase = tides.equilibrium_argument(j, y) - c.greenwich;
            for (int m = 0; m < EBBON_MINUTES; ++m)
                sum[m] += a * std::cos((c.speed * (h0 + m / 60.0) + phase) * radians);
        }
    }
    if (first == last) {
        for (int m = 0; m < EBBON_MINUTES; ++m) heights[m] = static_cast<float>(sums[0][m]);
        return true;
    }
    // The datum is in both years' sums and cancels in b - a, so the blend keeps it once.
    const double new_year = double(year_start_minutes(last));
    for (int m = 0; m < EBBON_MINUTES; ++m) {
        const double x = (double(start + m) - new_year) / 60;
        const double a = sums[0][m], b = sums[1][m];
        heights[m] = static_cast<float>(x <= -1 ? a : x >= 1 ? b : a + new_year_weight(x) * (b - a));
    }
    return true;
}

}  // namespace ebbon_host
