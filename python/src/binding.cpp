// ebbon._ebbon: the host library's stations, forecasts and zones for
// Python.  Instants cross this boundary as integers (UTC minutes or seconds
// since 1970-01-01 00:00) and dates as year, month, day; the package's
// Python layer (ebbon/__init__.py) turns them into datetimes and numpy
// types.  Errors of the caller's input raise ValueError, a station that
// cannot be found LookupError, each with the host library's message.

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/constituents.hpp"
#include "ebbon_host/conversion.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/lookup.hpp"
#include "ebbon_host/marks.hpp"
#include "ebbon_host/moon.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/text.hpp"
#include "ebbon_host/write_file.hpp"
#include "ebbon_host/zone.hpp"

namespace py = pybind11;
using namespace ebbon_host;

namespace {

// Text as a str: UTF-8 where it is (the host's text, the harmonics files'
// made so on reading), else Latin-1.
py::str text(const std::string& s) {
    PyObject* u = PyUnicode_DecodeUTF8(s.data(), py::ssize_t(s.size()), "strict");
    if (!u) {
        PyErr_Clear();
        u = PyUnicode_DecodeLatin1(s.data(), py::ssize_t(s.size()), "strict");
        if (!u) throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(u);
}

py::object text_or_none(const std::string& s) { return s.empty() ? py::object(py::none()) : py::object(text(s)); }

[[noreturn]] void raise(PyObject* type, const std::string& message) {
    PyErr_SetObject(type, text(message).ptr());
    throw py::error_already_set();
}

// A text the host takes as a C string (a zone's name, a station's id or
// name, a path) holds no NUL: one would cut the text, and the message that
// quotes it, short.  `what` says what the text is.
const std::string& without_nul(const std::string& s, const char* what) {
    if (s.find('\0') != std::string::npos)
        raise(PyExc_ValueError,
              fmt::format("{} '{}': no {} holds a NUL character", what, escaped_excerpt(s, 200), what));
    return s;
}

// A long call's check for signals, between the module days it works
// through with the interpreter lock released: at most every 20 ms it takes
// the lock back and runs the handlers of the signals that arrived (Ctrl-C's
// raises KeyboardInterrupt), and an exception a handler raises ends the
// call.  Python runs signal handlers in its main thread only, so a call in
// another thread never takes the lock for it.  Made with the lock held.
class SignalCheck {
public:
    SignalCheck() {
        const py::object main = py::module_::import("threading").attr("main_thread")();
        in_main_ = main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
    }
    // Called without the lock.
    void operator()() {
        if (!in_main_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(20)) return;
        last_ = now;
        py::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }

private:
    bool in_main_ = false;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// A station, and how it was found, so that a copy in another process
// (pickle, a Dask worker) finds it again the same way.
struct PyStation {
    std::shared_ptr<const Station> station;
    std::string source;  // "file", "lookup" or "constants"
    std::string key;     // the file's path, the id or name looked up, or the constants' station file text
    std::string units;   // as asked for; empty for the station's own
    std::string method;  // lookup: "file" or "module"
    std::string datum;   // lookup: as asked for; empty for the station's chart datum
};

// The harmonics files ($EBBON_HARMONICS, else Debian's), read on first use
// and kept for the process.  Used with the interpreter lock held.
StationFinder& finder() {
    static StationFinder f{""};
    return f;
}

void check_units(const std::optional<std::string>& units) {
    if (units && *units != "ft" && *units != "m" && *units != "cm" && !speed_unit(*units))
        raise(PyExc_ValueError, fmt::format("units '{}': give ft, m or cm (knots, m/s or cm/s for a current station)",
                                            escaped_excerpt(*units)));
}

// Speed units belong to a current station: the host converts it in knots.
std::string height_units(const std::optional<std::string>& units) {
    return units && !speed_unit(*units) ? *units : std::string();
}

// A station found with `units` (given or not) that fit its kind.
void check_units_fit(const Station& st, const std::optional<std::string>& units, PyObject* error) {
    if (!units) return;
    if (st.current && !speed_unit(*units))
        raise(error, fmt::format("units '{}': {} is a current station; give knots, m/s or cm/s", *units, st.name));
    if (!st.current && speed_unit(*units))
        raise(error, fmt::format("units '{}': {} is a tide station; give ft, m or cm", *units, st.name));
}

// The speed unit of a current station's forecasts.
SpeedUnit station_speed_unit(const PyStation& s) { return speed_unit(s.units).value_or(SpeedUnit::knots); }

// Refuses a current station where heights are asked for.
// A current station's flood or ebb direction, degrees true; None for a
// tide station or where the file gives none.
std::optional<int> current_direction(const PyStation& s, int CurrentInfo::*direction) {
    const CurrentInfo* c = s.station->current.get();
    return c && c->*direction != no_direction ? std::optional<int>(c->*direction) : std::nullopt;
}

void tide_only(const PyStation& s, const char* instead) {
    if (s.station->current)
        raise(PyExc_ValueError, fmt::format("{} is a current station: {}", s.station->name, instead));
}

// A path given as a str or an os.PathLike.
std::string path_text(const py::object& path) {
    const py::object text = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(text)) raise(PyExc_TypeError, "give the path as a str or an os.PathLike of str");
    return text.cast<std::string>();
}

PyStation from_file(const std::string& path, const std::optional<std::string>& units) {
    check_units(units);
    without_nul(path, "path");
    if (path.empty()) raise(PyExc_ValueError, "give the path of a station file (an empty path names none)");
    // A missing file whose path has no slash and no .toml ending would be
    // looked up as a station's name.
    std::error_code ec;
    const bool path_like = std::filesystem::exists(path, ec) || path.find('/') != std::string::npos ||
                           path.ends_with(".toml");
    const std::string key = path_like ? path : "./" + path;
    try {
        auto station = std::make_shared<const Station>(finder().find(key, height_units(units)));
        check_units_fit(*station, units, PyExc_ValueError);
        return {std::move(station), "file", std::filesystem::absolute(path).string(), units.value_or(""), "module", ""};
    } catch (const std::runtime_error& e) {
        raise(PyExc_ValueError, e.what());
    }
}

// `warn`: a UserWarning when the key also fits the offset record of the
// reference station found (not when a pickled Station is made again).
PyStation lookup(const std::string& key, const std::optional<std::string>& units, const std::string& method,
                 const std::optional<std::string>& datum, bool warn = true) {
    check_units(units);
    if (method != "file" && method != "module")
        raise(PyExc_ValueError, fmt::format("method '{}': give \"file\" or \"module\"", escaped_excerpt(method)));
    without_nul(key, "station id or name");
    if (key.empty()) raise(PyExc_ValueError, "give a station's id or name (an empty key names none)");
    std::optional<OtherRecord> other;
    PyStation found;
    try {
        const HeightsMethod m = method == "module" ? HeightsMethod::module : HeightsMethod::file;
        if (datum) without_nul(*datum, "datum");
        found = {
            std::make_shared<const Station>(finder().find(key, height_units(units), m, &other, datum.value_or(""))),
            "lookup",
            key,
            units.value_or(""),
            method,
            datum.value_or("")};
    } catch (const std::runtime_error& e) {
        raise(PyExc_LookupError, e.what());
    }
    check_units_fit(*found.station, units, PyExc_ValueError);
    if (warn && other) {
        const std::string message = fmt::format(
            "'{}' also fits the offset station {} ({}); the reference station is used, "
            "Station.lookup('{}') gives the other",
            key, other->key, other->name, other->key);
        if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 1) != 0) throw py::error_already_set();
    }
    if (warn && found.station->non_commercial) {
        const std::string message = fmt::format("{}'s constants ({}) are licensed {}: not for commercial use",
                                                found.station->name, found.station->source, found.station->license);
        if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 1) != 0) throw py::error_already_set();
    }
    return found;
}

Zone zone_named(const std::string& name) {
    without_nul(name, "zone name");
    try {
        return Zone::parse(name);
    } catch (const ZoneError& e) {
        raise(PyExc_ValueError, e.what());
    }
}

py::array_t<float> float_array(const float* data, std::size_t n) {
    py::array_t<float> a(static_cast<py::ssize_t>(n));
    std::copy(data, data + n, a.mutable_data());
    return a;
}

std::string station_repr(const PyStation& s) {
    const Station& st = *s.station;
    auto quoted = [](const std::string& t) { return std::string(py::repr(text_or_none(t))); };
    return fmt::format("Station({}, id={}, position=({}, {}), zone={}, units={}, datum={})", quoted(st.name),
                       quoted(st.id), static_cast<float>(st.latitude()), static_cast<float>(st.longitude()),
                       quoted(st.zone), quoted(st.units), quoted(st.datum));
}

// A float32 field as the Python float of its shortest decimal form, the
// one that reads back to the same float (5.21, not 5.210000038146973).
double shortest(float value) {
    const std::string t = fmt::format("{}", value);
    double out = 0;
    std::from_chars(t.data(), t.data() + t.size(), out);
    return out;
}

// A number as TOML text that reads back to the same double: the shortest
// form, -0 as a float.
std::string toml_number(double value) {
    if (value == 0 && std::signbit(value)) return "-0.0";
    return fmt::format("{}", value);
}

// The module's index of a constituent named by its symbol, Greek form or
// alias (any letter case), else by the harmonics files' name (SIG1, THE1,
// OQ2-HORN, KJ2-IHO).  The module's symbols come first: the files' OQ2 and
// KJ2 are not the module's.
std::optional<int> constituent_index(const std::string& name) {
    if (const auto index = find_constituent(name)) return index;
    return module_index_of(name, Matching::uncorrected);
}

std::string accepted_constituents() {
    std::string files;
    for (const FileConstituentName& row : file_constituent_names())
        if (!find_constituent(row.file_name)) files += fmt::format(" {}", row.file_name);
    return fmt::format(
        "the module's symbols {} (any letter case, Greek forms and LDA2 too), or the harmonics "
        "files' names{}",
        symbol_list(), files);
}

// A station of constants given in memory: written as the station file that
// holds them and read by the station file reader, so that its checks and
// its rounding to the module's floats are those of a file.  Its key is
// that text.
PyStation from_constants(const std::string& name, double latitude, double longitude, const py::handle& given,
                         double mean_level, const std::string& units, const std::optional<std::string>& zone,
                         const std::optional<std::string>& datum, const std::string& phase) {
    if (!py::hasattr(given, "items"))
        raise(PyExc_ValueError, "constituents: give a mapping of names to (amplitude, phase in degrees)");
    std::string table;
    std::array<std::string, EBBON_CONSTITUENTS> seen;
    for (const py::handle item : py::iter(given.attr("items")())) {
        const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
        if (!py::isinstance<py::str>(pair[0])) raise(PyExc_ValueError, "constituents: a name is not a str");
        const std::string key = without_nul(pair[0].cast<std::string>(), "constituent name");
        const auto index = constituent_index(key);
        if (!index)
            raise(PyExc_ValueError, fmt::format("constituents: unknown constituent '{}'; give {}", escaped_excerpt(key),
                                                accepted_constituents()));
        if (!seen[*index].empty())
            raise(PyExc_ValueError, fmt::format("constituents: '{}' is given twice (also as '{}')",
                                                escaped_excerpt(key), escaped_excerpt(seen[*index])));
        seen[*index] = key;
        std::pair<double, double> value;
        try {
            value = pair[1].cast<std::pair<double, double>>();
        } catch (const py::cast_error&) {
            raise(PyExc_ValueError, fmt::format("constituents: {}: give (amplitude, phase in degrees), not {}",
                                                escaped_excerpt(key), std::string(py::repr(pair[1]))));
        }
        table += fmt::format("\"{}\" = [{}, {}]\n", constituents()[*index].symbol, toml_number(value.first),
                             toml_number(value.second));
    }
    std::string text = fmt::format("name = {}\nlatitude = {}\nlongitude = {}\nmean_level = {}\nunits = {}\n",
                                   toml_basic_string(without_nul(name, "name")), toml_number(latitude),
                                   toml_number(longitude), toml_number(mean_level),
                                   toml_basic_string(without_nul(units, "units")));
    if (zone) text += fmt::format("zone = {}\n", toml_basic_string(without_nul(*zone, "zone name")));
    if (datum) text += fmt::format("datum = {}\n", toml_basic_string(without_nul(*datum, "datum")));
    text += fmt::format("phase = {}\n\n[constituents]\n{}", toml_basic_string(without_nul(phase, "phase")), table);
    const std::string source = "Station.from_constants";
    try {
        return {std::make_shared<const Station>(parse_station(text, source)), "constants", text, "", "module", ""};
    } catch (const StationError& e) {
        // The reader's "SOURCE:LINE: " names a line of a text the caller
        // never saw.
        std::string message = e.what();
        const std::size_t colon = message.find(": ", source.size() + 1);
        if (message.starts_with(source + ":") && colon != std::string::npos)
            message = source + ": " + message.substr(colon + 2);
        raise(PyExc_ValueError, message);
    }
}

// Writes the station file that reproduces the station's module inputs.
void to_file(const PyStation& s, const std::string& path) {
    without_nul(path, "path");
    try {
        write_file_replacing(path, station_to_toml(*s.station));
    } catch (const std::runtime_error& e) {
        raise(PyExc_OSError, e.what());
    }
}

// What a station is, for equality and hashing: the file (its absolute path)
// or the record found (id, name and kind, and the method), in the units and
// above the datum it has (its own, or those asked for); or the constants'
// text.
py::tuple identity(const PyStation& s) {
    const Station& st = *s.station;
    if (s.source == "lookup")
        return py::make_tuple(s.source, text(st.id), text(st.name), st.is_offset(), text(st.units), s.method,
                              text(st.datum));
    return py::make_tuple(s.source, text(s.key), text(st.units));
}

// A UserWarning (the interpreter lock held) when a forecast left the
// harmonics file's years and used the module's method there.
void warn_if_left_file_years(const Forecast& forecast, const Station& st) {
    if (!forecast.left_file_years()) return;
    const Station& s = st.is_offset() ? *st.reference : st;
    const std::string message = fmt::format(
        "{}: the harmonics file's yearly tables cover {} to {}; the days outside them are predicted by the "
        "module's method",
        s.name, s.file_tides->first_year(), s.file_tides->last_year());
    if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 2) != 0) throw py::error_already_set();
}

// A current station's speeds at `count` instants, `step` minutes apart
// from the UTC minute `from`, a day's minutes at a time; a StationError
// (a year outside the file's tables) raises ValueError.
py::array_t<float> current_minutes(const PyStation& s, std::int64_t from, std::int64_t count, std::int64_t step) {
    py::array_t<float> out(static_cast<py::ssize_t>(count));
    float* speeds = out.mutable_data();
    SignalCheck check_signals;
    try {
        py::gil_scoped_release released;
        CurrentForecast forecast(*s.station, Zone::parse("UTC"), station_speed_unit(s));
        for (std::int64_t i = 0; i < count;) {
            check_signals();
            const std::int64_t n = std::min(count - i, std::max<std::int64_t>(1, EBBON_MINUTES / step));
            const std::vector<float> curve = forecast.curve(from + i * step, long((n - 1) * step + 1));
            for (std::int64_t k = 0; k < n; ++k) speeds[i + k] = curve[std::size_t(k * step)];
            i += n;
        }
    } catch (const StationError& e) {
        raise(PyExc_ValueError, e.what());
    }
    return out;
}

// A current station's events in the UTC seconds [from, to): (second, kind,
// speed in the station's unit, direction in degrees true or None).
py::list current_events(const PyStation& s, std::int64_t from, std::int64_t to) {
    if (!s.station->current)
        raise(PyExc_ValueError,
              fmt::format("{} is a tide station: it has high and low waters (use extremes)", s.station->name));
    std::vector<CurrentEvent> found;
    SignalCheck check_signals;
    try {
        py::gil_scoped_release released;
        CurrentForecast forecast(*s.station, Zone::parse("UTC"), station_speed_unit(s));
        // A month at a time.
        constexpr std::int64_t chunk = 32 * 86400;
        for (std::int64_t a = from; a < to; a += chunk) {
            check_signals();
            const std::vector<CurrentEvent> part = forecast.events(a, std::min(to, a + chunk));
            found.insert(found.end(), part.begin(), part.end());
        }
    } catch (const StationError& e) {
        raise(PyExc_ValueError, e.what());
    }
    py::list out;
    for (const CurrentEvent& e : found) {
        const int d = event_direction(*s.station->current, e.kind);
        out.append(py::make_tuple(e.at, kind_name(e.kind), e.speed,
                                  d == no_direction ? py::object(py::none()) : py::object(py::int_(d))));
    }
    return out;
}

// The heights at `count` instants, `step` minutes apart from the UTC
// minute `from`.  Each module day (UTC+9) is asked for once, in order.
py::array_t<float> predict_minutes(const PyStation& s, std::int64_t from, std::int64_t count, std::int64_t step) {
    if (count < 0 || step < 1) raise(PyExc_ValueError, "count must be at least 0 and step at least 1");
    if (s.station->current) return current_minutes(s, from, count, step);
    py::array_t<float> out(static_cast<py::ssize_t>(count));
    float* heights = out.mutable_data();
    SignalCheck check_signals;
    Forecast forecast(*s.station);
    {
        py::gil_scoped_release released;
        for (std::int64_t i = 0; i < count;) {
            check_signals();
            // The instants of one module day: up to its last minute.
            const std::int64_t t = from + i * step;
            const std::int64_t day_end = (floor_div(t + EBBON_ZONE_MINUTES, EBBON_MINUTES) + 1) * EBBON_MINUTES -
                                         EBBON_ZONE_MINUTES;
            const std::int64_t n = std::min(count - i, (day_end - t + step - 1) / step);
            const std::vector<float> curve = forecast.curve(t, long((n - 1) * step + 1));
            for (std::int64_t k = 0; k < n; ++k) heights[i + k] = curve[std::size_t(k * step)];
            i += n;
        }
    }
    warn_if_left_file_years(forecast, *s.station);
    return out;
}

// The UTC minutes [from, to) a month at a time, [a, b) each, with the GIL
// released and signals looked at between them.
template <class Each>
void by_month(const PyStation& s, std::int64_t from, std::int64_t to, Each each) {
    SignalCheck check_signals;
    Forecast forecast(*s.station);
    {
        py::gil_scoped_release released;
        // Each with a day either side in view, as a day is.
        constexpr std::int64_t chunk = 32 * EBBON_MINUTES;
        for (std::int64_t a = from; a < to; a += chunk) {
            check_signals();
            each(forecast, a, std::min(to, a + chunk));
        }
    }
    warn_if_left_file_years(forecast, *s.station);
}

// High and low waters in the UTC minutes [from, to): (minute, kind, height).
std::vector<std::tuple<std::int64_t, std::string, float>> extremes(const PyStation& s, std::int64_t from,
                                                                   std::int64_t to) {
    tide_only(s, "it has flood, ebb and slack (use current_events)");
    std::vector<std::tuple<std::int64_t, std::string, float>> out;
    by_month(s, from, to, [&](Forecast& forecast, std::int64_t a, std::int64_t b) {
        for (const TideEvent& e : forecast.extremes(a, b))
            out.emplace_back(a + e.minute, e.kind == TideKind::high ? "high" : "low", e.height);
    });
    return out;
}

// The crossings of a level by the curve between the UTC minutes [from, to):
// (second, "rising" or "falling").
std::vector<std::pair<std::int64_t, std::string>> crossings_of(const PyStation& s, double level, std::int64_t from,
                                                               std::int64_t to) {
    tide_only(s, "it has flood, ebb and slack (use current_events)");
    std::vector<std::pair<std::int64_t, std::string>> out;
    by_month(s, from, to, [&](Forecast& forecast, std::int64_t a, std::int64_t b) {
        for (const Crossing& c : ebbon_host::mark_crossings(forecast, level, a, b))
            out.emplace_back(c.at, c.rising ? "rising" : "falling");
    });
    return out;
}

// The events of the local days of `zone` that overlap the UTC seconds
// [from, to), each day's as `of(forecast, date, out)` appends them, and of
// those the ones in the span: (second, kind).
template <class Of>
std::vector<std::pair<std::int64_t, std::string>> local_day_events(const PyStation& s, const std::string& zone,
                                                                   std::int64_t from, std::int64_t to, Of of) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    if (to <= from) return out;
    const Zone z = zone_named(zone);
    try {
        const CivilDate first = z.date_of(from), last = z.date_of(to - 1);
        SignalCheck check_signals;
        py::gil_scoped_release released;
        Forecast forecast(*s.station, z);
        std::vector<std::pair<std::int64_t, std::string>> day;
        for (long d = days_from_civil(first); d <= days_from_civil(last); ++d) {
            check_signals();
            day.clear();
            of(forecast, civil_from_days(d), day);
            for (auto& e : day)
                if (e.first >= from && e.first < to) out.push_back(std::move(e));
        }
    } catch (const ZoneError& e) {
        raise(PyExc_ValueError, e.what());
    }
    return out;
}

// Sunrises and sunsets in the UTC seconds [from, to), found day by day in
// the local days of `zone`: (second, kind).
std::vector<std::pair<std::int64_t, std::string>> sun_events(const PyStation& s, const std::string& zone,
                                                             std::int64_t from, std::int64_t to) {
    return local_day_events(s, zone, from, to, [](Forecast& f, CivilDate date, auto& out) {
        for (const SunEvent& e : f.sun(date)) out.emplace_back(e.at, kind_name(e.kind));
    });
}

// Moonrises, moonsets and the principal phases in the UTC seconds [from,
// to), found day by day in the local days of `zone` at the station, as the
// command line lists them: (second, kind).
std::vector<std::pair<std::int64_t, std::string>> moon_events(const PyStation& s, const std::string& zone,
                                                              std::int64_t from, std::int64_t to) {
    return local_day_events(s, zone, from, to, [](Forecast& f, CivilDate date, auto& out) {
        for (const MoonEvent& e : f.moon(date).events) out.emplace_back(e.at, moon_kind_text(e.kind));
    });
}

// A date of the years the module covers; with `or_day_after`, also the day
// after the last (local midnight of it ends a span).
CivilDate checked_date(int year, int month, int day, bool or_day_after = false) {
    const CivilDate d{year, month, day};
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        raise(PyExc_ValueError, fmt::format("{}-{:02}-{:02} is not a calendar date", year, month, day));
    if (!within_years(d) && !(or_day_after && d == CivilDate{last_year + 1, 1, 1}))
        raise(PyExc_ValueError,
              fmt::format("{} lies outside the years {} to {}", format_date(d), first_year, last_year));
    return d;
}

// The moon's principal phases in the UTC seconds [from, to): (second, kind).
std::vector<std::pair<std::int64_t, std::string>> moon_phase_events(std::int64_t from, std::int64_t to) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    py::gil_scoped_release released;
    for (const MoonEvent& e : ebbon_host::moon_phases(from, to)) out.emplace_back(e.at, moon_kind_text(e.kind));
    return out;
}

// One call of the module: the day's 1440 heights and the sunrise and
// sunset it writes.
std::tuple<py::array_t<float>, float, float> module_day(const PyStation& s, int year, int month, int day) {
    const CivilDate date = checked_date(year, month, day);
    tide_only(s, "its speeds come from the harmonics file's method only (use predict)");
    if (s.station->is_offset())
        raise(PyExc_ValueError,
              fmt::format("{} is an offset station: the module has no constants for it; its heights are its "
                          "reference's, corrected (use predict)",
                          s.station->name));
    std::array<float, EBBON_MINUTES> heights;
    float sunrise = 0, sunset = 0;
    {
        py::gil_scoped_release released;
        predict(*s.station, date, heights, sunrise, sunset);
    }
    return {float_array(heights.data(), heights.size()), sunrise, sunset};
}

// The UTC minute of local midnight of a date in a zone (the first minute
// of its local day), for a date of the years 1901 to 2099 or 2100-01-01.
std::int64_t local_midnight(const std::string& zone, int year, int month, int day) {
    const CivilDate date = checked_date(year, month, day, true);
    const Zone z = zone_named(zone);
    try {
        return z.day(date).start;
    } catch (const ZoneError& e) {
        raise(PyExc_ValueError, e.what());
    }
}

// The stations of the harmonics files and the tide database, as
// list_catalogue gives them (kind: a KindFilter's name, or None): for each
// (id, name, kind, latitude, longitude, zone, units, distance in km or
// None, key, country, region, source, license, commercial_use).
py::list stations(const std::string& text_part, const std::optional<std::pair<double, double>>& near,
                  const std::optional<std::string>& kind, const std::string& country) {
    std::optional<KindFilter> kinds;
    if (kind) {
        kinds = kind_filter(*kind);
        if (!kinds)
            raise(PyExc_ValueError,
                  fmt::format("kind '{}': give reference, offset, current, tide or all", escaped_excerpt(*kind)));
    }
    if (near && !(std::fabs(near->first) <= 90 && std::fabs(near->second) <= 180))
        raise(PyExc_ValueError, fmt::format("near: ({}, {}) is not a latitude and longitude in degrees (north "
                                            "and east positive)",
                                            near->first, near->second));
    const std::array<double, 2> point = near ? std::array<double, 2>{near->first, near->second}
                                             : std::array<double, 2>{};
    std::vector<CatalogueListing> list;
    try {
        const HarmonicsIndex& index = finder().index();
        list = list_catalogue(index, finder().database(), text_part, near ? point.data() : nullptr, 0, kinds, country);
    } catch (const HarmonicsError& e) {
        raise(PyExc_LookupError, e.what());
    } catch (const TideDatabaseError& e) {
        raise(PyExc_LookupError, e.what());
    }
    py::list out;
    for (const CatalogueListing& l : list) {
        out.append(py::make_tuple(text(l.file ? l.file->id : l.record->id), text(l.name), kind_name(l.kind), l.latitude,
                                  l.longitude, text_or_none(l.zone), text(l.units),
                                  l.distance_km < 0 ? py::object(py::none()) : py::object(py::float_(l.distance_km)),
                                  text(l.key), text_or_none(l.country), text_or_none(l.region), text(l.source),
                                  text(l.license), !l.non_commercial));
    }
    return out;
}

}  // namespace

PYBIND11_MODULE(_ebbon, m) {
    m.doc() = "The host library of the tide and sun prediction module, for the package ebbon.";
    m.attr("__version__") = EBBON_VERSION;
    m.attr("first_year") = first_year;
    m.attr("last_year") = last_year;
    // The module's zone, UTC+9: minutes east of UTC and as a zone's name.
    m.attr("zone_minutes") = EBBON_ZONE_MINUTES;
    m.attr("module_zone") = offset_text(EBBON_ZONE_MINUTES);

    py::class_<OffsetPair>(m, "Correction",
                           "An offset station's correction of its reference's high or low waters: the time "
                           "added, then height × factor + add.")
        .def_readonly("minutes", &OffsetPair::minutes, "minutes added to the reference's time")
        .def_property_readonly(
            "factor", [](const OffsetPair& p) { return shortest(p.factor); }, "the height factor")
        .def_property_readonly(
            "add", [](const OffsetPair& p) { return shortest(p.add); }, "the height added, station units")
        .def("__eq__",
             [](const OffsetPair& a, const py::object& b) -> py::object {
                 if (!py::isinstance<OffsetPair>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(a == b.cast<const OffsetPair&>());
             })
        .def("__hash__", [](const OffsetPair& p) { return py::hash(py::make_tuple(p.minutes, p.factor, p.add)); })
        .def("__repr__", [](const OffsetPair& p) {
            return fmt::format("Correction(minutes={}, factor={}, add={})", p.minutes,
                               std::string(py::repr(py::float_(shortest(p.factor)))),
                               std::string(py::repr(py::float_(shortest(p.add)))));
        });
    py::class_<OffsetCorrections>(m, "Corrections", "An offset station's corrections of high and low waters.")
        .def_readonly("high", &OffsetCorrections::high)
        .def_readonly("low", &OffsetCorrections::low)
        .def("__eq__",
             [](const OffsetCorrections& a, const py::object& b) -> py::object {
                 if (!py::isinstance<OffsetCorrections>(b))
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(a == b.cast<const OffsetCorrections&>());
             })
        .def("__hash__",
             [](const OffsetCorrections& c) { return py::hash(py::make_tuple(py::cast(c.high), py::cast(c.low))); })
        .def("__repr__", [](const OffsetCorrections& c) {
            return fmt::format("Corrections(high={}, low={})", std::string(py::repr(py::cast(c.high))),
                               std::string(py::repr(py::cast(c.low))));
        });

    py::class_<PyStation>(m, "Station", R"(A tide station: a station file, a station of the harmonics files or of
the tide database, or constants given in memory.

Stations are equal, and hash alike, when they come from the same place:
the same file or the same record (and method), in the same units and above
the same datum, or the same constants.  A Station pickles as where it came
from and is found again that way where it is unpickled.

Examples
--------
>>> import ebbon
>>> st = ebbon.Station.lookup("9447130")
>>> st.name, st.units, st.kind
('Seattle, Puget Sound, Washington', 'ft', 'reference')
>>> import pickle
>>> pickle.loads(pickle.dumps(st)) == st
True
)")
        .def_static(
            "from_file",
            [](const py::object& path, const std::optional<std::string>& units) {
                return from_file(path_text(path), units);
            },
            py::arg("path"), py::arg("units") = py::none(), R"(The station of a station file (TOML).

Parameters
----------
path : str or os.PathLike
    The station file.  An offset station's reference is looked up as the
    command-line host looks it up.
units : {None, "ft", "m", "cm"}
    Heights in these units; by default the file's own.

Returns
-------
Station

Raises
------
ValueError
    When the file cannot be read or used; the message names the file and
    the line.

Examples
--------
>>> import ebbon
>>> ebbon.Station.from_file("examples/apra-harbor.toml").name
'Apra Harbor, Guam'
)")
        .def_static(
            "lookup",
            [](const std::string& key, const std::optional<std::string>& units, const std::string& method,
               const std::optional<std::string>& datum) { return lookup(key, units, method, datum); },
            py::arg("id_or_name"), py::arg("units") = py::none(), py::arg("method") = "file",
            py::arg("datum") = py::none(), R"(A station of the harmonics files or the tide database.

Parameters
----------
id_or_name : str
    A harmonics file's id (9447130; 9462721/sub for the offset record of
    an id that also names a reference station), its whole name or the one
    name containing the text (case and accents ignored); else a station of
    the tide database ($EBBON_STATIONS_DB, else the installed one) by its id
    (ticon/aberdeen-abe-gbr-bodc, noaa/9447130) or name.
units : {None, "ft", "m", "cm"}
    Heights in these units; by default the station's own.
method : {"file", "module"}
    "file": the file's node factors and arguments of each year, all its
    constituents; "module": the module's own, its 60 constituents.
datum : str, optional
    Heights above this datum of the station's table (MSL, LAT, ...);
    by default its chart datum.

Returns
-------
Station

Raises
------
LookupError
    When no station fits, several do (the message lists them), it is a
    current station, or it lacks the datum (the message lists those it has).
ValueError
    For units or a method not listed above.

Warns
-----
UserWarning
    When the key also fits the offset record of the reference station
    found, and when the constants' licence forbids commercial use.

Examples
--------
>>> import ebbon
>>> ebbon.Station.lookup("9447130").zone
'America/Los_Angeles'
)")
        .def_static(
            "from_constants",
            [](const std::string& name, double latitude, double longitude, const py::object& constituents,
               double mean_level, const std::string& units, const py::object& zone,
               const std::optional<std::string>& datum, const std::string& phase) {
                std::optional<std::string> zone_name;
                if (!zone.is_none())
                    zone_name = py::module_::import("ebbon._inputs").attr("zone_name")(zone).cast<std::string>();
                return from_constants(name, latitude, longitude, constituents, mean_level, units, zone_name, datum,
                                      phase);
            },
            py::arg("name"), py::arg("latitude"), py::arg("longitude"), py::arg("constituents"),
            py::arg("mean_level") = 0.0, py::arg("units") = "m", py::arg("zone") = py::none(),
            py::arg("datum") = py::none(), py::arg("phase") = "greenwich",
            R"(A station of harmonic constants given in memory, as a station file would
give them: the same checks, and the same rounding to the module's floats.

Parameters
----------
name : str
latitude, longitude : float
    Decimal degrees, north and east positive.
constituents : mapping of str to (float, float)
    Each constituent's amplitude (station units) and phase (degrees),
    named by the module's symbol (M2, sigma1, any letter case; Greek forms
    and LDA2 too) or the harmonics files' name (SIG1, THE1, OQ2-HORN,
    KJ2-IHO).  Those not given have amplitude 0.
mean_level : float
    The height of the mean level above the datum, station units.
units : str
    The station's units (ft, m or cm to convert them later).
zone : str or tzinfo, optional
    The station's time zone, as ``zone=`` of the predictions takes it.
datum : str, optional
    What the heights are above.
phase : {"greenwich", "local"}
    "greenwich": epochs referred to Greenwich and UTC; "local": the
    module's local phase lags (the station meridian, zone time UTC+9).

Returns
-------
Station

Raises
------
ValueError
    For an unknown constituent (the message lists the accepted names), one
    given twice, a negative amplitude, a position off the globe, an unknown
    zone, or values that are not finite.

Examples
--------
>>> import ebbon
>>> st = ebbon.Station.from_constants("Somewhere", 35.5, 139.75, {"M2": (0.52, 152.0), "K1": (0.25, 181.0)},
...                                   mean_level=1.1, zone="Asia/Tokyo")
>>> st.mean_level, st.amplitudes[30]
(1.1, 0.52)
)")
        .def(
            "to_file", [](const PyStation& s, const py::object& path) { to_file(s, path_text(path)); }, py::arg("path"),
            R"(Writes the station file (TOML) that reproduces the station's module inputs:
its position fields, mean level and local phase lags (or its reference and
corrections), each float at its shortest exact decimal form, so that
``Station.from_file(path)`` gives the same floats.  A station of the
harmonics files is written with the module's inputs, which are its heights
by ``method="module"``.

Parameters
----------
path : str or os.PathLike
    The file, replaced whole or left as it was.

Raises
------
OSError
    When the file cannot be written.
)")
        .def_property_readonly(
            "heights_method", [](const PyStation& s) { return heights_method(*s.station); },
            "how heights are formed: \"harmonics-file\", \"harmonic\" (the module's method), \"offset\" "
            "or \"interpolated\", as the command line's JSON names it")
        .def_property_readonly(
            "name", [](const PyStation& s) { return text(s.station->name); }, "the station's name")
        .def_property_readonly(
            "id", [](const PyStation& s) { return text_or_none(s.station->id); },
            "the harmonics file's or the database's id; None for a station file or constants")
        .def_property_readonly(
            "latitude", [](const PyStation& s) { return s.station->latitude(); },
            "degrees, north positive, as the module forms it")
        .def_property_readonly(
            "longitude", [](const PyStation& s) { return s.station->longitude(); },
            "degrees, east positive, as the module forms it")
        .def_property_readonly(
            "zone", [](const PyStation& s) { return text_or_none(s.station->zone); },
            "the station's time zone (IANA name or +HH:MM), or None")
        .def_property_readonly(
            "units",
            [](const PyStation& s) {
                return s.station->current ? text(unit_name(station_speed_unit(s))) : text(s.station->units);
            },
            "the units of heights (ft, m, ...), or of a current station's speeds (knots, m/s or cm/s)")
        .def_property_readonly(
            "datum", [](const PyStation& s) { return text_or_none(s.station->datum); },
            "what the heights are above, or None")
        .def_property_readonly(
            "source", [](const PyStation& s) { return text_or_none(s.station->source); },
            "the source of the constants (NOAA, TICON-4, CHS, Kartverket), or None for a station file")
        .def_property_readonly(
            "license", [](const PyStation& s) { return text_or_none(s.station->license); },
            "the licence of the constants (public domain, cc-by-4.0, cc-by-nc-4.0, MIT), or None")
        .def_property_readonly(
            "commercial_use", [](const PyStation& s) { return !s.station->non_commercial; },
            "False where the licence of the constants forbids commercial use")
        .def_property_readonly(
            "kind",
            [](const PyStation& s) {
                return s.station->current ? "current" : s.station->is_offset() ? "offset" : "reference";
            },
            "\"reference\", \"offset\", or \"current\" for a current station (its reference, if any, in "
            "reference)")
        .def_property_readonly(
            "flood_direction", [](const PyStation& s) { return current_direction(s, &CurrentInfo::flood_direction); },
            "a current station's flood direction, degrees true, or None")
        .def_property_readonly(
            "ebb_direction", [](const PyStation& s) { return current_direction(s, &CurrentInfo::ebb_direction); },
            "a current station's ebb direction, degrees true, or None")
        .def_property_readonly(
            "reference",
            [](const PyStation& s) {
                return s.station->is_offset() ? std::optional<std::string>(s.station->reference_key) : std::nullopt;
            },
            "an offset station's reference station, as its source names it; None for a reference station")
        .def_property_readonly(
            "corrections",
            [](const PyStation& s) {
                return s.station->is_offset() ? std::optional<OffsetCorrections>(s.station->offsets) : std::nullopt;
            },
            "an offset station's corrections of its reference's high and low waters (Corrections); None for a "
            "reference station")
        .def_property_readonly(
            "mean_level",
            [](const PyStation& s) {
                return s.station->is_offset() ? std::nullopt : std::optional<double>(shortest(s.station->mean_level));
            },
            "the module's mean level (the float32 at its shortest decimal form), station units; None for an "
            "offset station")
        .def_property_readonly(
            "amplitudes",
            [](const PyStation& s) {
                return s.station->is_offset()
                           ? py::object(py::none())
                           : py::object(float_array(s.station->amplitude.data(), s.station->amplitude.size()));
            },
            "the module's 60 amplitudes (float32), in its constituent order; None for an offset station")
        .def_property_readonly(
            "phase_lags",
            [](const PyStation& s) {
                return s.station->is_offset()
                           ? py::object(py::none())
                           : py::object(float_array(s.station->phase_lag.data(), s.station->phase_lag.size()));
            },
            "the module's 60 local phase lags (float32), degrees; None for an offset station")
        .def("__repr__", &station_repr)
        .def("__eq__",
             [](const PyStation& a, const py::object& b) -> py::object {
                 if (!py::isinstance<PyStation>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(identity(a).equal(identity(b.cast<const PyStation&>())));
             })
        .def("__hash__", [](const PyStation& s) { return py::hash(identity(s)); })
        .def(py::pickle(
            [](const PyStation& s) { return py::make_tuple(s.source, s.key, s.units, s.method, s.datum); },
            [](const py::tuple& t) {
                if (t.size() != 5) raise(PyExc_ValueError, "not a pickled Station");
                const auto source = t[0].cast<std::string>(), key = t[1].cast<std::string>();
                const auto units = t[2].cast<std::string>();
                const std::optional<std::string> u = units.empty() ? std::nullopt : std::optional<std::string>(units);
                if (source == "constants")
                    return PyStation{std::make_shared<const Station>(parse_station(key, "Station.from_constants")),
                                     source,
                                     key,
                                     "",
                                     "module",
                                     ""};
                return source == "file"
                           ? from_file(key, u)
                           : lookup(key, u, t[3].cast<std::string>(),
                                    t[4].cast<std::string>().empty() ? std::nullopt
                                                                     : std::optional(t[4].cast<std::string>()),
                                    false);
            }));

    m.def("predict_minutes", &predict_minutes, py::arg("station"), py::arg("from_minute"), py::arg("count"),
          py::arg("step"));
    m.def("current_events", &current_events, py::arg("station"), py::arg("from_second"), py::arg("to_second"));
    m.def("extremes", &extremes, py::arg("station"), py::arg("from_minute"), py::arg("to_minute"));
    m.def("mark_crossings", &crossings_of, py::arg("station"), py::arg("level"), py::arg("from_minute"),
          py::arg("to_minute"));
    m.def("sun_events", &sun_events, py::arg("station"), py::arg("zone"), py::arg("from_second"), py::arg("to_second"));
    m.def("moon_events", &moon_events, py::arg("station"), py::arg("zone"), py::arg("from_second"),
          py::arg("to_second"));
    m.def("moon_phases", &moon_phase_events, py::arg("from_second"), py::arg("to_second"));
    m.def("module_day", &module_day, py::arg("station"), py::arg("year"), py::arg("month"), py::arg("day"));
    m.def("local_midnight", &local_midnight, py::arg("zone"), py::arg("year"), py::arg("month"), py::arg("day"));
    m.def(
        "check_zone", [](const std::string& zone) { zone_named(zone); }, py::arg("zone"));
    m.def("stations", &stations, py::arg("text"), py::arg("near"), py::arg("kind") = py::none(),
          py::arg("country") = "");
}
