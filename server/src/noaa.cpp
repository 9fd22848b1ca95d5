// GET /api/prod/datagetter: tide and current predictions in the parameters
// and shapes of the NOAA CO-OPS data API, so that its clients can be
// pointed here.  Tides:
//   json  {"predictions":[{"t":"2025-01-15 02:33","v":"9.405","type":"H"}]}
//   csv   Date Time, Prediction, Type / 2025-01-15 02:33,9.405,H
//   xml   <data><pr t="2025-01-15 02:33" v="9.405" type="H" /></data>
// ("type" only for interval=hilo); errors {"error":{"message":"..."}}, a
// line "Error: ..." in csv, <data><error>...</error></data> in xml.
#include <algorithm>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "ebbon_host/currents.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/json_writer.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_server/service.hpp"

namespace ebbon_server {

using namespace ebbon_host;

namespace {

// The clocks of the answer: UTC, the station's standard time all year, or
// its civil time (standard and daylight saving).
struct Clock {
    NoaaZone kind;
    int fixed_minutes = 0;  // gmt, lst
    Zone zone;              // lst_ldt
    int offset(std::int64_t utc_minute) const {
        return kind == NoaaZone::lst_ldt ? zone.at(utc_minute * 60).offset_minutes : fixed_minutes;
    }
    // The UTC minute of a local date and time on this clock.
    std::int64_t utc(const DateTime& t) const {
        const std::int64_t local = std::int64_t(days_from_civil(t.date)) * 1440 + t.minute;
        const std::int64_t guess = local - offset(local);
        return local - offset(guess);
    }
    std::string text(std::int64_t utc_minute) const {
        const std::int64_t local = utc_minute + offset(utc_minute);
        const CivilDate d = civil_from_days(long(floor_div(local, 1440)));
        const int m = int(local - floor_div(local, 1440) * 1440);
        return fmt::format("{} {:02}:{:02}", format_date(d), m / 60, m % 60);
    }
};

Clock clock_of(NoaaZone kind, const Zone& station_zone, int year) {
    Clock c{kind, 0, station_zone};
    if (kind == NoaaZone::lst) {
        // Standard time: the smaller of the offsets in January and July
        // (daylight saving time adds to it in either hemisphere).
        const auto at = [&](int month) {
            return station_zone.at(std::int64_t(days_from_civil({year, month, 1})) * 86400).offset_minutes;
        };
        c.fixed_minutes = std::min(at(1), at(7));
    }
    return c;
}

struct Point {
    std::int64_t utc_minute;
    float height;
    char type;  // 'H', 'L', or 0 for a height at a step
};

std::string xml_escaped(std::string_view text) {
    std::string s;
    for (char c : text) switch (c) {
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '&': s += "&amp;"; break;
            case '"': s += "&quot;"; break;
            default: s += c;
        }
    return s;
}

Reply noaa_error(NoaaFormat format, int status, const std::string& message) {
    switch (format) {
        case NoaaFormat::csv: return {status, "text/csv; charset=utf-8", "Error: " + message + "\n"};
        case NoaaFormat::xml:
            return {status, "application/xml; charset=utf-8",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data><error>" + xml_escaped(message) +
                        "</error></data>\n"};
        case NoaaFormat::json: break;
    }
    return error_reply(status, message);
}

Reply noaa_reply(NoaaFormat format, const Clock& clock, const std::vector<Point>& points) {
    Buffer out;
    const auto value = [](float h) { return fmt::format("{:.3f}", h); };
    switch (format) {
        case NoaaFormat::json: {
            JsonWriter j(out);
            j.begin_object();
            j.key("predictions");
            j.begin_array();
            for (const Point& p : points) {
                j.begin_object();
                j.member("t", clock.text(p.utc_minute));
                j.member("v", value(p.height));
                if (p.type) j.member("type", std::string(1, p.type));
                j.end_object();
            }
            j.end_array();
            j.end_object();
            out.push_back('\n');
            return {200, "application/json; charset=utf-8", fmt::to_string(out)};
        }
        case NoaaFormat::csv: {
            const bool hilo = !points.empty() && points.front().type;
            fmt::format_to(std::back_inserter(out), "Date Time, Prediction{}\n", hilo ? ", Type" : "");
            for (const Point& p : points) {
                fmt::format_to(std::back_inserter(out), "{},{}", clock.text(p.utc_minute), value(p.height));
                if (p.type) fmt::format_to(std::back_inserter(out), ",{}", p.type);
                out.push_back('\n');
            }
            return {200, "text/csv; charset=utf-8", fmt::to_string(out)};
        }
        case NoaaFormat::xml:
            fmt::format_to(std::back_inserter(out), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n");
            for (const Point& p : points) {
                fmt::format_to(std::back_inserter(out), "<pr t=\"{}\" v=\"{}\"", clock.text(p.utc_minute),
                               value(p.height));
                if (p.type) fmt::format_to(std::back_inserter(out), " type=\"{}\"", p.type);
                fmt::format_to(std::back_inserter(out), " />\n");
            }
            fmt::format_to(std::back_inserter(out), "</data>\n");
            return {200, "application/xml; charset=utf-8", fmt::to_string(out)};
    }
    return {};
}

// The UTC minutes [from, to] (both included) a query asks for on its clock:
// ApiError 400 past the limits of its interval or the years predicted.
std::pair<std::int64_t, std::int64_t> span_of(const NoaaQuery& q, const Clock& clock, std::int64_t now) {
    const int step = q.step ? q.step : 1;
    std::int64_t from = 0, to = 0;  // UTC minutes, both included
    if (q.date == "today") {
        const std::int64_t local = now + clock.offset(now);
        const CivilDate d = civil_from_days(long(floor_div(local, 1440)));
        from = clock.utc({d, 0});
        to = clock.utc({d, 1439});
    } else if (q.date == "recent") {
        from = now - 72 * 60;
        to = now;
    } else if (q.date == "latest") {
        from = q.step ? floor_div(now, step) * step : now - 1440;
        to = q.step ? from : now;
    } else if (q.begin && q.end) {
        from = clock.utc(*q.begin);
        to = clock.utc(*q.end);
    } else if (q.begin) {
        from = clock.utc(*q.begin);
        to = from + *q.range_hours * 60;
    } else if (q.end) {
        to = clock.utc(*q.end);
        from = to - *q.range_hours * 60;
    } else {
        to = now;
        from = now - *q.range_hours * 60;
    }
    if (to < from) throw ApiError(400, "The end date is before the begin date");
    const std::int64_t limit = (q.step == 0 || q.step >= 60 ? max_days : max_days_minutes) * std::int64_t(1440);
    if (to - from > limit)
        throw ApiError(400, fmt::format("The range asked is longer than {} days at this interval", limit / 1440));
    const auto first_year_minute = std::int64_t(days_from_civil({first_year, 1, 2})) * 1440;
    const auto last_year_minute = std::int64_t(days_from_civil({last_year, 12, 30})) * 1440;
    if (from < first_year_minute || to > last_year_minute)
        throw ApiError(400, fmt::format("The dates lie outside the years {} to {}", first_year, last_year));

    return {from, to};
}

// product=currents_predictions: the speeds along the flood axis (flood
// positive) every step, or with interval=MAX_SLACK the slacks and the
// maximum floods and ebbs (the minima, which the API's types do not name,
// are left out), in knots (english) or cm/s (metric):
//   json  {"current_predictions":{"units":"meters, cm/s","cp":[{"Type":"slack","Time":"2025-01-15 03:43",
//          "Velocity_Major":0.0,"meanFloodDir":25,"meanEbbDir":200,"Bin":"1","Depth":null}]}}
//   csv   Time, Depth, Velocity_Major, meanFloodDir, meanEbbDir, Bin[, Type]
// ("Type" only for MAX_SLACK; a station of the harmonics file has one bin
// and no depth).
Reply currents(const NoaaQuery& q, const Station& st, const Zone& zone, const Clock& clock, std::int64_t from,
               std::int64_t to) {
    if (q.format == NoaaFormat::xml) throw ApiError(400, "format=xml: current predictions are answered in json or csv");
    const SpeedUnit unit = q.metric ? SpeedUnit::centimetres_per_second : SpeedUnit::knots;
    CurrentForecast forecast(st, zone, unit);
    struct Row {
        std::int64_t utc_minute;
        double speed;
        const char* type;  // nullptr at a step
    };
    std::vector<Row> rows;
    if (q.step == 0) {
        for (const CurrentEvent& e : forecast.events(from * 60, (to + 1) * 60)) {
            const char* type = e.kind == CurrentKind::max_flood   ? "flood"
                               : e.kind == CurrentKind::max_ebb   ? "ebb"
                               : e.kind == CurrentKind::min_ebb   ? nullptr
                               : e.kind == CurrentKind::min_flood ? nullptr
                                                                  : "slack";
            if (type) rows.push_back({floor_div(e.at + 30, 60), e.speed, type});
        }
        if (q.date == "latest" && !rows.empty()) rows.erase(rows.begin(), rows.end() - 1);
    } else {
        const std::int64_t local = from + clock.offset(from);
        const std::int64_t start = from + (q.step - local % q.step) % q.step;
        if (start <= to) {
            const std::vector<float> speeds = forecast.curve(start, long(to - start + 1));
            for (std::size_t i = 0; i < speeds.size(); i += std::size_t(q.step))
                rows.push_back({start + std::int64_t(i), speeds[i], nullptr});
        }
    }
    // Knots to the hundredth, cm/s to the tenth, as the API gives them.
    const double scale = q.metric ? 10 : 100;
    const auto velocity = [&](double v) { return v == 0 ? 0.0 : std::round(v * scale) / scale; };
    const int flood = st.current->flood_direction, ebb = st.current->ebb_direction;
    Buffer out;
    if (q.format == NoaaFormat::csv) {
        fmt::format_to(std::back_inserter(out), "Time, Depth, Velocity_Major, meanFloodDir, meanEbbDir, Bin{}\n",
                       q.step == 0 ? ", Type" : "");
        const auto dir = [](int d) { return d == no_direction ? std::string() : fmt::format("{}", d); };
        for (const Row& r : rows) {
            fmt::format_to(std::back_inserter(out), "{},,{:.{}f},{},{},1", clock.text(r.utc_minute), velocity(r.speed),
                           q.metric ? 1 : 2, dir(flood), dir(ebb));
            if (r.type) fmt::format_to(std::back_inserter(out), ",{}", r.type);
            out.push_back('\n');
        }
        return {200, "text/csv; charset=utf-8", fmt::to_string(out)};
    }
    JsonWriter j(out);
    const auto direction = [&](const char* name, int d) {
        j.key(name);
        if (d == no_direction)
            j.null();
        else
            j.value(d);
    };
    j.begin_object();
    j.key("current_predictions");
    j.begin_object();
    j.member("units", q.metric ? "meters, cm/s" : "feet, knots");
    j.key("cp");
    j.begin_array();
    for (const Row& r : rows) {
        j.begin_object();
        if (r.type) j.member("Type", r.type);
        j.member("Time", clock.text(r.utc_minute));
        j.member("Velocity_Major", velocity(r.speed));
        direction("meanFloodDir", flood);
        direction("meanEbbDir", ebb);
        j.member("Bin", "1");
        j.key("Depth");
        j.null();
        j.end_object();
    }
    j.end_array();
    j.end_object();
    j.end_object();
    out.push_back('\n');
    return {200, "application/json; charset=utf-8", fmt::to_string(out)};
}

}  // namespace

Reply Service::datagetter(const Params& params) {
    const NoaaFormat format = noaa_format(params);
    try {
        const NoaaQuery q = parse_noaa_query(params);
        std::shared_ptr<const Station> st;
        try {
            // A current station: speeds in the forecast's units, no datum.
            st = find(q.station,
                      q.currents ? ""
                      : q.metric ? "m"
                                 : "ft",
                      "file", q.currents || q.datum == "MLLW" ? "" : q.datum);
        } catch (const ApiError& e) {
            if (e.status == 404)
                throw ApiError(404, fmt::format("No Predictions data was found: no station {}", q.station));
            throw;
        }
        if (q.currents != bool(st->current))
            throw ApiError(400, fmt::format("Wrong Product: {} is a {} station; ask for product={}", st->name,
                                            st->current ? "current" : "tide",
                                            st->current ? "currents_predictions" : "predictions"));
        if (!q.currents && q.datum == "MLLW" && datum_initials(st->datum) != "MLLW")
            throw ApiError(400, fmt::format("Wrong Datum: {} has its heights above {}, not MLLW", st->name,
                                            st->datum.empty() ? "an unnamed datum" : st->datum));
        const Zone station_zone = display_zone("", *st);
        const std::int64_t now = std::int64_t(std::time(nullptr)) / 60;
        const Clock clock = clock_of(q.zone, station_zone, civil_from_days(long(floor_div(now, 1440))).year);
        const auto [from, to] = span_of(q, clock, now);
        if (q.currents) return currents(q, *st, station_zone, clock, from, to);
        const int step = q.step ? q.step : 1;
        Forecast forecast(*st, station_zone);
        std::vector<Point> points;
        if (q.step == 0) {
            for (const TideEvent& e : forecast.extremes(from, to + 1))
                points.push_back({from + e.minute, e.height, e.kind == TideKind::high ? 'H' : 'L'});
            if (q.date == "latest" && !points.empty()) points.erase(points.begin(), points.end() - 1);
        } else {
            // The first point on the clock's multiple of the step.
            const std::int64_t local = from + clock.offset(from);
            const std::int64_t start = from + (step - local % step) % step;
            if (start <= to) {
                const std::vector<float> heights = forecast.curve(start, long(to - start + 1));
                for (std::size_t i = 0; i < heights.size(); i += std::size_t(step))
                    points.push_back({start + std::int64_t(i), heights[i], 0});
            }
        }
        return noaa_reply(format, clock, points);
    } catch (const ApiError& e) {
        return noaa_error(format, e.status, e.what());
    } catch (const ZoneError& e) {
        return noaa_error(format, 400, e.what());
    }
}

}  // namespace ebbon_server
