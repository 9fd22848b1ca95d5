// The Moon's phases and its rising and setting, searched in the host from
// ERFA's positions (see moon.hpp for the conventions).
#include "ebbon_host/moon.hpp"

#include <erfa.h>
#include <erfam.h>

#include <array>
#include <cmath>

#include "ebbon_host/civil_date.hpp"

namespace ebbon_host {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double degree = pi / 180.0;
constexpr double day_seconds = 86400.0;
constexpr double unix_epoch_jd = 2440587.5;  // 1970-01-01 00:00 as a Julian date
constexpr double moon_radius_au = 1737.4e3 / ERFA_DAU;
constexpr double refraction = 34.0 / 60.0 * degree;  // at the horizon

using Vector = std::array<double, 3>;

double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vector& a) { return std::sqrt(dot(a, a)); }

// An angle in (-180, 180] degrees.
double wrap180(double deg) { return deg - 360.0 * std::ceil((deg - 180.0) / 360.0); }

// A two-part Julian date: whole days and the fraction, for ERFA.
struct JulianDate {
    double day;
    double fraction;
};

JulianDate julian(double utc_seconds, double add_seconds = 0.0) {
    const double days = std::floor(utc_seconds / day_seconds);
    return {unix_epoch_jd + days, (utc_seconds - days * day_seconds + add_seconds) / day_seconds};
}

// TT - UT1 in seconds at an instant (UT1 = UTC): 32.184 s plus the leap
// seconds from 1960 on, the polynomial fits of Delta T by Espenak and
// Meeus for 1900-1960 before.
double tt_minus_utc(double utc_seconds) {
    const long days = long(std::floor(utc_seconds / day_seconds));
    const CivilDate d = civil_from_days(days);
    if (d.year >= 1960) {
        double leap = 0.0;
        const double fraction = (utc_seconds - double(days) * day_seconds) / day_seconds;
        // Status 1 (a year past the table's reach) keeps its last value.
        if (eraDat(d.year, d.month, d.day, fraction, &leap) >= 0) return 32.184 + leap;
    }
    const double y = d.year + (d.month - 0.5) / 12.0;
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 + t * -0.000197)));
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    const double t = y - 1950;
    return 29.07 + t * (0.407 + t * (-1.0 / 233.0 + t / 2547.0));
}

// The Moon's geocentric apparent position, GCRS axes, au: its position one
// light time earlier.
Vector moon_gcrs(const JulianDate& tt) {
    double pv[2][3];
    eraMoon98(tt.day, tt.fraction, pv);
    const double light_days = std::sqrt(pv[0][0] * pv[0][0] + pv[0][1] * pv[0][1] + pv[0][2] * pv[0][2]) * ERFA_AULT /
                              ERFA_DAYSEC;
    return {pv[0][0] - pv[1][0] * light_days, pv[0][1] - pv[1][1] * light_days, pv[0][2] - pv[1][2] * light_days};
}

// The Sun's geocentric apparent position, GCRS axes, au, from the Earth's
// heliocentric position (au) and barycentric velocity (au per day): its
// direction displaced by the aberration of that velocity.
Vector apparent_sun(const double (&earth)[3], const double (&velocity)[3]) {
    const Vector g = {-earth[0], -earth[1], -earth[2]};
    const double r = norm(g);
    double u[3] = {g[0] / r, g[1] / r, g[2] / r};
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = velocity[i] * ERFA_AULT / ERFA_DAYSEC;
    const double bm1 = std::sqrt(1.0 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    double apparent[3];
    eraAb(u, v, r, bm1, apparent);
    return {apparent[0] * r, apparent[1] * r, apparent[2] * r};
}

// The Sun's geocentric apparent position as apparent_sun gives it.  ERFA's
// Earth is costly (some 40 us), so a search keeps the last one and moves
// it along the Sun's geocentric velocity for instants within an hour of it
// (off by under 0.02 arcseconds, the aberration's own drift included).
class SunTrack {
public:
    Vector at(double utc_seconds, const JulianDate& tt) {
        if (!(std::fabs(utc_seconds - t_) <= 3600.0)) {
            double pvh[2][3], pvb[2][3];
            eraEpv00(tt.day, tt.fraction, pvh, pvb);
            p_ = apparent_sun(pvh[0], pvb[1]);
            for (int i = 0; i < 3; ++i) v_[i] = -pvh[1][i] / ERFA_DAYSEC;
            t_ = utc_seconds;
        }
        const double dt = utc_seconds - t_;
        return {p_[0] + v_[0] * dt, p_[1] + v_[1] * dt, p_[2] + v_[2] * dt};
    }

private:
    double t_ = NAN;
    Vector p_{}, v_{};  // au, au per second
};

// The same from the low-precision planetary theory of eraPlan94 (some
// 2 us): its Earth-Moon barycentre, less the Moon's share of the Moon's
// geocentric position `moon` (au), is the Earth.  Within a few arcseconds
// of SunTrack's Sun over 1900-2100: for the illuminated fraction, not for
// the phases' seconds.
Vector rough_sun(const JulianDate& tt, const Vector& moon) {
    constexpr double moon_share = 1.0 / (1.0 + 81.3005678);  // the Moon's mass over the Earth's and the Moon's
    double pv[2][3];
    eraPlan94(tt.day, tt.fraction, 3, pv);
    for (int i = 0; i < 3; ++i) pv[0][i] -= moon_share * moon[i];
    return apparent_sun(pv[0], pv[1]);
}

struct Pair {
    Vector moon, sun;
};

// The Moon and the Sun on the ecliptic of date; the Sun of the track, or
// without one the rough Sun.
Pair ecliptic_pair(double utc_seconds, SunTrack* sun) {
    const JulianDate tt = julian(utc_seconds, tt_minus_utc(utc_seconds));
    double rm[3][3];
    eraEcm06(tt.day, tt.fraction, rm);
    Vector m = moon_gcrs(tt), s = sun ? sun->at(utc_seconds, tt) : rough_sun(tt, m);
    double mo[3], so[3];
    eraRxp(rm, m.data(), mo);
    eraRxp(rm, s.data(), so);
    return {{mo[0], mo[1], mo[2]}, {so[0], so[1], so[2]}};
}

// Apparent ecliptic longitude of the Moon minus the Sun's, degrees.
double elongation(double utc_seconds, SunTrack& sun) {
    const Pair p = ecliptic_pair(utc_seconds, &sun);
    return (std::atan2(p.moon[1], p.moon[0]) - std::atan2(p.sun[1], p.sun[0])) / degree;
}

// A root of f in [a, b], where f(a) and f(b) differ in sign, to within
// 1 ms: regula falsi with the Illinois step, which keeps the bracket.
template <class F>
double find_root(F f, double a, double b, double fa, double fb) {
    int side = 0;
    for (int i = 0; i < 100 && b - a > 1e-3; ++i) {
        double c = (a * fb - b * fa) / (fb - fa);
        if (!(c > a && c < b)) c = 0.5 * (a + b);
        const double fc = f(c);
        if (fc == 0.0) return c;
        if ((fc < 0) == (fa < 0)) {
            a = c, fa = fc;
            if (side == -1) fb *= 0.5;
            side = -1;
        } else {
            b = c, fb = fc;
            if (side == 1) fa *= 0.5;
            side = 1;
        }
    }
    return 0.5 * (a + b);
}

constexpr double synodic_month = 29.530589 * day_seconds;

// The instant near `guess` (within a day and a half) when the elongation
// is target degrees: secant steps from the guess at the mean rate, or, if
// they stray from the day and a half or do not settle, the bracketed search.
double phase_instant(double target, double guess) {
    SunTrack sun;
    auto f = [target, &sun](double t) { return wrap180(elongation(t, sun) - target); };
    const double a = guess - 1.5 * day_seconds, b = guess + 1.5 * day_seconds;
    double t0 = guess, f0 = f(t0);
    double t1 = t0 - f0 / 360.0 * synodic_month;
    for (int i = 0; i < 10 && t1 > a && t1 < b; ++i) {
        const double f1 = f(t1);
        if (std::fabs(t1 - t0) < 1e-3 || f1 == 0.0) return t1;
        const double t2 = f1 == f0 ? t1 : t1 - f1 * (t1 - t0) / (f1 - f0);
        t0 = t1, f0 = f1, t1 = t2;
    }
    return find_root(f, a, b, f(a), f(b));
}

MoonKind quarter_kind(long k) {
    static constexpr MoonKind kinds[4] = {MoonKind::new_moon, MoonKind::first_quarter, MoonKind::full_moon,
                                          MoonKind::last_quarter};
    return kinds[((k % 4) + 4) % 4];
}

// A position on the WGS84 ellipsoid at sea level, and the altitude of the
// Moon's upper limb seen from it.
class Observer {
public:
    Observer(double latitude, double longitude) {
        const double phi = latitude * degree, lambda = longitude * degree;
        double xyz[3];
        eraGd2gc(ERFA_WGS84, lambda, phi, 0.0, xyz);
        for (int i = 0; i < 3; ++i) place_[i] = xyz[i] / ERFA_DAU;
        zenith_ = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
    }

    // The altitude of the upper limb above the refracted horizon (-34'),
    // radians, from the Moon's geocentric apparent position on the true
    // equator and equinox of date (au) and the Greenwich apparent sidereal
    // time (radians).
    double limb(const Vector& p, double gast) const {
        const double c = std::cos(gast), s = std::sin(gast);
        const Vector topo = {c * p[0] + s * p[1] - place_[0], -s * p[0] + c * p[1] - place_[1], p[2] - place_[2]};
        const double d = norm(topo);
        return std::asin(dot(topo, zenith_) / d) + std::asin(moon_radius_au / d) + refraction;
    }

private:
    Vector place_;   // terrestrial, au
    Vector zenith_;  // terrestrial unit vector
};

// The search context of one stretch of up to about a day at a position:
// the Moon's apparent geocentric position on the true equator and equinox
// of date at five instants across it (interpolated between them), and the
// equation of the origins.
class RiseSetSearch {
public:
    RiseSetSearch(double latitude, double longitude, double from, double to)
        : observer_(latitude, longitude), from_(from), step_((to - from) / 4) {
        const double mid = 0.5 * (from + to);
        const JulianDate tt_mid = julian(mid, tt_minus_utc(mid));
        double rnpb[3][3];
        eraPnm00b(tt_mid.day, tt_mid.fraction, rnpb);
        const JulianDate ut_mid = julian(mid);
        eo_ = eraEra00(ut_mid.day, ut_mid.fraction) -
              eraGst06(ut_mid.day, ut_mid.fraction, tt_mid.day, tt_mid.fraction, rnpb);
        for (int i = 0; i < 5; ++i) {
            const double t = from + i * step_;
            Vector m = moon_gcrs(julian(t, tt_minus_utc(t)));
            eraRxp(rnpb, m.data(), node_[i].data());
        }
    }

    // The altitude of the Moon's upper limb above the refracted horizon,
    // radians.
    double limb(double t) const {
        const double x = (t - from_) / step_;  // 0 .. 4 at the nodes
        Vector p = {0, 0, 0};
        for (int i = 0; i < 5; ++i) {
            double w = 1.0;
            for (int j = 0; j < 5; ++j)
                if (j != i) w *= (x - j) / (i - j);
            for (int k = 0; k < 3; ++k) p[k] += w * node_[i][k];
        }
        const JulianDate ut = julian(t);
        return observer_.limb(p, eraEra00(ut.day, ut.fraction) - eo_);
    }

private:
    Observer observer_;
    double from_, step_;
    double eo_;  // Earth rotation angle minus Greenwich apparent sidereal time, radians
    std::array<Vector, 5> node_;
};

// The crossings of the horizon in [from, to), searched with a context over
// [from - h, to + h]: samples every h (at most 20 minutes), the sign
// changes between them refined, and every sampled maximum below the
// horizon or minimum above it refined too, for a Moon that grazes it.
void rise_set_in(double latitude, double longitude, double from, double to, std::vector<MoonEvent>& out,
                 double* first_limb) {
    const int n = int(std::ceil((to - from) / 1200.0));
    const double h = (to - from) / n;
    const RiseSetSearch search(latitude, longitude, from - h, to + h);
    auto f = [&search](double t) { return search.limb(t); };
    std::vector<double> t(n + 3), v(n + 3);
    for (int i = 0; i < n + 3; ++i) {
        t[i] = from + (i - 1) * h;
        v[i] = f(t[i]);
    }
    if (first_limb) *first_limb = f(from);
    auto add = [&](double a, double b, double fa, double fb) {
        const double r = find_root(f, a, b, fa, fb);
        if (r >= from && r < to) {
            const MoonKind kind = fa < 0 ? MoonKind::moonrise : MoonKind::moonset;
            out.push_back({std::int64_t(std::floor(r)), kind, r});
        }
    };
    for (int i = 0; i + 1 < n + 3; ++i) {
        if ((v[i] < 0) != (v[i + 1] < 0)) {
            add(t[i], t[i + 1], v[i], v[i + 1]);
            continue;
        }
        // An extremum on the far side of the horizon between t[i-1] and
        // t[i+1]: golden-section search for it, on the sample's side of i.
        if (i == 0 || (v[i - 1] < 0) != (v[i] < 0)) continue;
        const bool peak = v[i] >= v[i - 1] && v[i] >= v[i + 1];
        const bool dip = v[i] <= v[i - 1] && v[i] <= v[i + 1];
        if (!((peak && v[i] < 0) || (dip && v[i] >= 0))) continue;
        const double sign = peak ? 1.0 : -1.0;
        double a = t[i - 1], b = t[i + 1];
        constexpr double g = 0.6180339887498949;
        double c = b - g * (b - a), d = a + g * (b - a);
        double fc = sign * f(c), fd = sign * f(d);
        while (b - a > 1.0) {
            if (fc > fd) {
                b = d, d = c, fd = fc;
                c = b - g * (b - a), fc = sign * f(c);
            } else {
                a = c, c = d, fc = fd;
                d = a + g * (b - a), fd = sign * f(d);
            }
        }
        const double te = 0.5 * (a + b), fe = f(te);
        if ((fe < 0) == (v[i] < 0)) continue;
        add(t[i - 1], te, v[i - 1], fe);
        add(te, t[i + 1], fe, v[i + 1]);
        ++i;  // the interval [t[i], t[i+1]] is done
    }
}

// The elongation, illuminated fraction and the stretch of the elongation's
// quarter of a pair.
MoonState light_of(const Pair& p) {
    double e = (std::atan2(p.moon[1], p.moon[0]) - std::atan2(p.sun[1], p.sun[0])) / degree;
    e -= 360.0 * std::floor(e / 360.0);
    // The phase angle at the Moon, Sun-Moon-Earth, from the elongation in
    // space and the two distances.
    const double dm = norm(p.moon), ds = norm(p.sun);
    const double cos_psi = dot(p.moon, p.sun) / (dm * ds);
    const double sin_psi = std::sqrt(std::max(0.0, 1.0 - cos_psi * cos_psi));
    const double i = std::atan2(ds * sin_psi, dm - ds * cos_psi);
    return {e, 0.5 * (1.0 + std::cos(i)), MoonPhase(2 * long(std::floor(e / 90.0)) + 1)};
}

}  // namespace

std::string_view moon_kind_text(MoonKind kind) {
    switch (kind) {
        case MoonKind::moonrise: return "moonrise";
        case MoonKind::moonset: return "moonset";
        case MoonKind::new_moon: return "new";
        case MoonKind::first_quarter: return "first_quarter";
        case MoonKind::full_moon: return "full";
        case MoonKind::last_quarter: return "last_quarter";
    }
    return "";
}

std::string_view moon_phase_text(MoonPhase phase) {
    switch (phase) {
        case MoonPhase::new_moon: return "new";
        case MoonPhase::waxing_crescent: return "waxing_crescent";
        case MoonPhase::first_quarter: return "first_quarter";
        case MoonPhase::waxing_gibbous: return "waxing_gibbous";
        case MoonPhase::full_moon: return "full";
        case MoonPhase::waning_gibbous: return "waning_gibbous";
        case MoonPhase::last_quarter: return "last_quarter";
        case MoonPhase::waning_crescent: return "waning_crescent";
    }
    return "";
}

MoonPhase moon_phase_of(MoonKind kind) {
    switch (kind) {
        case MoonKind::first_quarter: return MoonPhase::first_quarter;
        case MoonKind::full_moon: return MoonPhase::full_moon;
        case MoonKind::last_quarter: return MoonPhase::last_quarter;
        default: return MoonPhase::new_moon;
    }
}

std::vector<MoonEvent> moon_phases(std::int64_t from, std::int64_t to) {
    std::vector<MoonEvent> out;
    if (to <= from) return out;
    const double start = double(from);
    SunTrack sun;
    double e = elongation(start, sun);
    e -= 360.0 * std::floor(e / 360.0);
    // The next quarter after `from`, and a guess at its instant.
    long k = long(std::floor(e / 90.0)) + 1;
    double guess = start + (k * 90.0 - e) / 360.0 * synodic_month;
    for (;;) {
        const double at = phase_instant(double(k) * 90.0, guess);
        if (at >= double(to)) break;
        if (at >= start) out.push_back({std::int64_t(std::floor(at)), quarter_kind(k), at});
        ++k;
        guess = at + synodic_month / 4;
    }
    return out;
}

MoonState moon_light(double utc_seconds) { return light_of(ecliptic_pair(utc_seconds, nullptr)); }

MoonState moon_state(double utc_seconds) {
    SunTrack sun;
    MoonState state = light_of(ecliptic_pair(utc_seconds, &sun));
    const double e = state.elongation;
    // A principal phase within 12 hours names the instant (the elongation
    // moves at least 10 degrees a day, so one farther than 9 degrees cannot be).
    const long k = long(std::lround(e / 90.0));
    if (std::fabs(e - k * 90.0) < 9.0 &&
        std::fabs(phase_instant(double(k) * 90.0, utc_seconds) - utc_seconds) <= day_seconds / 2)
        state.phase = MoonPhase(2 * (k % 4));
    return state;
}

std::vector<MoonEvent> moon_rise_set(double latitude, double longitude, std::int64_t from, std::int64_t to) {
    std::vector<MoonEvent> out;
    for (std::int64_t t = from; t < to; t += std::int64_t(day_seconds)) {
        const std::int64_t end = std::min<std::int64_t>(to, t + std::int64_t(day_seconds));
        rise_set_in(latitude, longitude, double(t), double(end), out, nullptr);
    }
    return out;
}

double moon_limb_altitude(double latitude, double longitude, double utc_seconds) {
    const JulianDate tt = julian(utc_seconds, tt_minus_utc(utc_seconds)), ut = julian(utc_seconds);
    double rnpb[3][3];
    eraPnm00b(tt.day, tt.fraction, rnpb);
    Vector m = moon_gcrs(tt), p;
    eraRxp(rnpb, m.data(), p.data());
    const double gast = eraGst06(ut.day, ut.fraction, tt.day, tt.fraction, rnpb);
    return Observer(latitude, longitude).limb(p, gast) / degree;
}

MoonDay moon_day(double latitude, double longitude, const LocalDaySpan& day) {
    MoonDay d;
    double first = 0.0;
    rise_set_in(latitude, longitude, double(day.start * 60), double((day.start + day.minutes) * 60), d.events, &first);
    if (d.events.empty()) d.all_day = first >= 0 ? MoonAllDay::up : MoonAllDay::down;
    return d;
}

}  // namespace ebbon_host
