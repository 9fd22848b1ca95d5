// The server's query parameters, checked (query.hpp).
#include "ebbon_server/query.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "ebbon_host/text.hpp"

namespace ebbon_server {

using namespace ebbon_host;

namespace {

// The text of a value for an error message: printable, cut short.
std::string shown(std::string_view text) { return escaped_excerpt(std::string(text)); }

[[noreturn]] void bad(const std::string& message) { throw ApiError(400, message); }

// A whole number in [low, high], digits only.
std::optional<long> whole(std::string_view text, long low, long high) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    if (n < low || n > high) return std::nullopt;
    return n;
}

std::string one_of(const std::string& name, const std::optional<std::string>& value,
                   std::initializer_list<std::string_view> allowed, std::string fallback) {
    if (!value) return fallback;
    for (std::string_view a : allowed)
        if (*value == a) return *value;
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    bad(fmt::format("{}: '{}' is not one of {}", name, shown(*value), list));
}

CivilDate date_parameter(const std::string& name, const std::string& text) {
    const std::optional<CivilDate> d = parse_date(text);
    if (!d) bad(fmt::format("{}: '{}' is not a calendar date YYYY-MM-DD", name, shown(text)));
    if (!within_years(*d))
        bad(fmt::format("{}: {} lies outside the years {} to {}", name, text, first_year, last_year));
    return *d;
}

// A local date or date-time of begin or end, as the command line's
// --from and --to take it.
LocalDateTime local_parameter(const std::string& name, const std::string& text) {
    const std::optional<LocalDateTime> t = parse_local_date_time(text);
    if (!t)
        bad(fmt::format("{}: '{}' is not a local date YYYY-MM-DD or date and time YYYY-MM-DDTHH:MM", name,
                        shown(text)));
    if (!within_years(t->date))
        bad(fmt::format("{}: {} lies outside the years {} to {}", name, format_date(t->date), first_year, last_year));
    return *t;
}

// A yes or no: true or 1, false or 0.
bool flag(const Params& params, const std::string& name) {
    const std::string v = one_of(name, single(params, name), {"true", "false", "1", "0"}, "false");
    return v == "true" || v == "1";
}

// zone, units, method, datum: checked in form here, in meaning where used.
void station_options(const Params& params, std::string& zone, std::string& units, std::string& method,
                     std::string& datum, bool speeds = false) {
    zone = single(params, "zone").value_or("");
    units = speeds ? one_of("units", single(params, "units"), {"ft", "m", "cm", "knots", "m/s", "cm/s"}, "")
                   : one_of("units", single(params, "units"), {"ft", "m", "cm"}, "");
    method = one_of("method", single(params, "method"), {"file", "module"}, "file");
    datum = single(params, "datum").value_or("");
    for (const std::string* s : {&zone, &datum})
        for (char c : *s)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+' ||
                  c == ':'))
                bad(fmt::format("'{}' is not a zone or datum name", shown(*s)));
}

std::string required_station(const Params& params) {
    const std::optional<std::string> s = single(params, "station");
    if (!s || s->empty()) bad("station: give a station's id (9447130) or key, as /api/v1/stations lists them");
    return *s;
}

}  // namespace

std::optional<std::string> single(const Params& params, const std::string& name) {
    const auto [first, last] = params.equal_range(name);
    if (first == last) return std::nullopt;
    if (std::next(first) != last) bad(fmt::format("{}: given more than once", name));
    if (first->second.size() > max_parameter_length)
        bad(fmt::format("{}: longer than {} characters", name, max_parameter_length));
    return first->second;
}

void only_known(const Params& params, std::initializer_list<std::string_view> known) {
    if (params.size() > max_parameters) bad(fmt::format("more than {} parameters", max_parameters));
    for (const auto& [name, value] : params) {
        bool found = false;
        for (std::string_view k : known) found = found || name == k;
        if (!found) bad(fmt::format("unknown parameter '{}'", shown(name)));
    }
}

StationsQuery parse_stations_query(const Params& params) {
    only_known(params, {"q", "near", "kind", "limit"});
    StationsQuery q;
    q.text = single(params, "q").value_or("");
    if (const auto near = single(params, "near")) {
        double lat = 0, lon = 0;
        char comma = 0, rest = 0;
        if (std::sscanf(near->c_str(), "%lf %c %lf %c", &lat, &comma, &lon, &rest) != 3 || comma != ',' ||
            !(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180))
            bad(fmt::format("near: '{}' is not LAT,LON in degrees (north and east positive)", shown(*near)));
        q.near = std::pair(lat, lon);
    }
    q.kind = one_of("kind", single(params, "kind"), {"reference", "offset", "current", "tide", "all"}, "");
    if (const auto limit = single(params, "limit")) {
        const auto n = whole(*limit, 1, 500);
        if (!n) bad(fmt::format("limit: '{}' is not a whole number from 1 to 500", shown(*limit)));
        q.limit = std::size_t(*n);
    }
    return q;
}

PredictionsQuery parse_predictions_query(const Params& params) {
    only_known(params, {"station", "begin", "end", "fold", "interval", "zone", "units", "method", "datum", "format",
                        "clock", "ics_sun", "ics_moon"});
    PredictionsQuery q;
    q.station = required_station(params);
    if (const auto b = single(params, "begin")) q.begin = local_parameter("begin", *b);
    if (const auto e = single(params, "end")) q.end = local_parameter("end", *e);
    const std::string fold = one_of("fold", single(params, "fold"), {"earlier", "later"}, "");
    q.fold = fold == "earlier" ? Fold::earlier : fold == "later" ? Fold::later : Fold::none;
    const std::string interval = one_of("interval", single(params, "interval"),
                                        {"1", "5", "6", "10", "15", "30", "60", "hilo"}, "60");
    if (interval == "hilo")
        q.events = true;
    else
        q.step = int(*whole(interval, 1, 60));
    station_options(params, q.zone, q.units, q.method, q.datum, true);
    const std::string format = one_of("format", single(params, "format"), {"json", "csv", "text", "ics"}, "json");
    q.format = format == "csv"    ? OutputFormat::csv
               : format == "text" ? OutputFormat::text
               : format == "ics"  ? OutputFormat::ics
                                  : OutputFormat::json;
    q.clock = one_of("clock", single(params, "clock"), {"24", "12"}, "24") == "12" ? Clock::h12 : Clock::h24;
    if (single(params, "clock") && q.format != OutputFormat::text) bad("clock: only with format=text");
    q.ics_sun = flag(params, "ics_sun");
    q.ics_moon = flag(params, "ics_moon");
    if ((single(params, "ics_sun") || single(params, "ics_moon")) && q.format != OutputFormat::ics)
        bad(single(params, "ics_sun") ? "ics_sun: only with format=ics" : "ics_moon: only with format=ics");
    return q;
}

long checked_days(const PredictionsQuery& q, CivilDate begin, CivilDate end) {
    const long days = days_from_civil(end) - days_from_civil(begin) + 1;
    if (days < 1) bad(fmt::format("end {} comes before begin {}", format_date(end), format_date(begin)));
    const int limit = !q.events && q.step < 5 ? max_days_minutes : max_days;
    if (days > limit)
        bad(fmt::format("{} days asked; at most {} days {}", days, limit,
                        limit == max_days_minutes ? "at 1-minute steps" : "a request"));
    return days;
}

PlotQuery parse_plot_query(const Params& params) {
    only_known(params, {"station", "begin", "days", "zone", "units", "method", "datum"});
    PlotQuery q;
    q.station = required_station(params);
    if (const auto b = single(params, "begin")) q.begin = date_parameter("begin", *b);
    if (const auto d = single(params, "days")) {
        const auto n = whole(*d, 1, 7);
        if (!n) bad(fmt::format("days: '{}' is not a whole number from 1 to 7", shown(*d)));
        q.days = int(*n);
    }
    station_options(params, q.zone, q.units, q.method, q.datum, true);
    return q;
}

std::optional<DateTime> parse_noaa_date(std::string_view text, bool end) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    std::string_view date = text, time;
    if (const auto space = text.find(' '); space != std::string_view::npos) {
        date = text.substr(0, space);
        time = text.substr(space + 1);
    }
    auto digits = [](std::string_view s, int& out) {
        const auto n = whole(s, 0, 9999);
        if (!n) return false;
        out = int(*n);
        return true;
    };
    if (date.size() == 8) {
        if (!digits(date.substr(0, 4), y) || !digits(date.substr(4, 2), m) || !digits(date.substr(6, 2), d))
            return std::nullopt;
    } else if (date.size() == 10 && date[2] == '/' && date[5] == '/') {
        if (!digits(date.substr(0, 2), m) || !digits(date.substr(3, 2), d) || !digits(date.substr(6, 4), y))
            return std::nullopt;
    } else
        return std::nullopt;
    const std::optional<CivilDate> day = parse_date(fmt::format("{:04}-{:02}-{:02}", y, m, d));
    if (!day) return std::nullopt;
    if (time.empty()) return DateTime{*day, end ? 1439 : 0};
    if (time.size() != 5 || time[2] != ':' || !digits(time.substr(0, 2), hh) || !digits(time.substr(3, 2), mm) ||
        hh > 23 || mm > 59)
        return std::nullopt;
    return DateTime{*day, hh * 60 + mm};
}

NoaaFormat noaa_format(const Params& params) {
    const auto it = params.find("format");
    if (it == params.end()) return NoaaFormat::xml;
    return it->second == "json" ? NoaaFormat::json : it->second == "csv" ? NoaaFormat::csv : NoaaFormat::xml;
}

NoaaQuery parse_noaa_query(const Params& params) {
    if (params.size() > max_parameters) bad(fmt::format("more than {} parameters", max_parameters));
    NoaaQuery q;
    // Checked here; noaa_format reads it for the error's form too.
    one_of("format", single(params, "format"), {"json", "csv", "xml"}, "xml");
    q.format = noaa_format(params);
    q.product = single(params, "product").value_or("");
    if (q.product.empty()) bad("Wrong Product: Product cannot be null or empty");
    if (q.product != "predictions" && q.product != "currents_predictions")
        bad(fmt::format("The product '{}' is not offered here: predictions or currents_predictions", shown(q.product)));
    q.currents = q.product == "currents_predictions";
    q.station = single(params, "station").value_or("");
    if (q.station.empty()) bad("Wrong Station ID: Station ID cannot be null or empty");
    for (char c : q.station)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            bad(fmt::format("Wrong Station ID: '{}'", shown(q.station)));
    if (const auto b = single(params, "begin_date")) {
        q.begin = parse_noaa_date(*b, false);
        if (!q.begin)
            bad(fmt::format("Wrong Begin Date: '{}' is not yyyyMMdd, yyyyMMdd HH:mm or MM/dd/yyyy", shown(*b)));
    }
    if (const auto e = single(params, "end_date")) {
        q.end = parse_noaa_date(*e, true);
        if (!q.end) bad(fmt::format("Wrong End Date: '{}' is not yyyyMMdd, yyyyMMdd HH:mm or MM/dd/yyyy", shown(*e)));
    }
    if (const auto r = single(params, "range")) {
        const auto n = whole(*r, 1, max_days * 24);
        if (!n)
            bad(fmt::format("Wrong Range: '{}' is not a whole number of hours from 1 to {}", shown(*r), max_days * 24));
        q.range_hours = int(*n);
    }
    q.date = one_of("date", single(params, "date"), {"today", "latest", "recent"}, "");
    const int given = int(q.begin.has_value()) + int(q.end.has_value()) + int(q.range_hours.has_value());
    if (!q.date.empty() && given > 0) bad("date cannot be combined with begin_date, end_date or range");
    if (q.date.empty() && (given == 0 || (given == 1 && !q.range_hours) || given == 3))
        bad("Wrong date range: give begin_date and end_date, begin_date or end_date with range, range alone, "
            "or date=today|latest|recent");
    // A current station has one bin, its record's.
    if (const auto bin = single(params, "bin"); bin && q.currents && *bin != "1")
        bad(fmt::format("Available bin number of {}: 1", shown(q.station)));
    std::string datum = single(params, "datum").value_or("MLLW");
    for (char& c : datum) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (datum != "MLLW" && datum != "MSL")
        bad(fmt::format("Wrong Datum: '{}' is not offered here: MLLW or MSL", shown(datum)));
    q.datum = datum;
    std::string zone = single(params, "time_zone").value_or("gmt");
    for (char& c : zone) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string z = one_of("time_zone", zone, {"gmt", "lst", "lst_ldt"}, "gmt");
    q.zone = z == "lst" ? NoaaZone::lst : z == "lst_ldt" ? NoaaZone::lst_ldt : NoaaZone::gmt;
    q.metric = one_of("units", single(params, "units"), {"metric", "english"}, "metric") == "metric";
    std::string interval = single(params, "interval").value_or("6");
    if (q.currents)
        for (char& c : interval) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (q.currents && interval == "H") interval = "h";
    const std::string events = q.currents ? "MAX_SLACK" : "hilo";
    interval = one_of("interval", interval, {"1", "5", "6", "10", "15", "30", "60", "h", events}, "6");
    q.step = interval == events ? 0 : interval == "h" ? 60 : int(*whole(interval, 1, 60));
    return q;
}

}  // namespace ebbon_server
