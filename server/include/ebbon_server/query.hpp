// The server's query parameters, checked: every parameter of a request is
// read here, in one place, and anything the request cannot ask for is an
// ApiError with the HTTP status to answer.  Nothing here predicts or reads
// a file, so that the parsing can be fuzzed alone (tests/query_fuzz.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ebbon_host/civil_date.hpp"
#include "ebbon_host/local_time.hpp"
#include "ebbon_host/report.hpp"

namespace ebbon_server {

using ebbon_host::CivilDate;

// The decoded query of a request, a name to each of its values (httplib's
// Params has this type).
using Params = std::multimap<std::string, std::string>;

// A request that cannot be answered: the status (400, 404, 405, 413, 414,
// 429, 501, ...) and a message for the client.
struct ApiError : std::runtime_error {
    ApiError(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

// The spans a request may ask for: days of heights at 1-minute steps, and
// days of anything else (events, or heights at 5 minutes or more).
inline constexpr int max_days_minutes = 31;
inline constexpr int max_days = 366;
inline constexpr std::size_t max_parameter_length = 256;
inline constexpr std::size_t max_parameters = 32;

// The one value of a parameter, if given; ApiError 400 when it is given
// twice, or is longer than max_parameter_length.
std::optional<std::string> single(const Params& params, const std::string& name);
// ApiError 400 naming the first parameter not in `known`, or when there are
// more than max_parameters.
void only_known(const Params& params, std::initializer_list<std::string_view> known);

// The printed forms the API offers: json and csv as `ebbon range` writes
// them, text its tide table of the span, ics its iCalendar file.
enum class OutputFormat { json, csv, text, ics };

// GET /api/v1/stations?q=&near=LAT,LON&kind=&limit=
struct StationsQuery {
    std::string text;
    std::optional<std::pair<double, double>> near;  // latitude, longitude in degrees
    std::string kind;                               // empty: the catalogue's default
    std::size_t limit = 20;                         // 1 .. 500
};
StationsQuery parse_stations_query(const Params& params);

// GET /api/v1/predictions?station=&begin=&end=&fold=&interval=&zone=&units=&method=&datum=&format=
//   &clock=&ics_sun=&ics_moon=
struct PredictionsQuery {
    std::string station;
    // Local dates or date-times as `ebbon range --from/--to` takes them
    // (parse_local_date_time); begin empty: today in the zone, end empty:
    // begin's day.  A date alone is its whole day.
    std::optional<ebbon_host::LocalDateTime> begin, end;
    ebbon_host::Fold fold = ebbon_host::Fold::none;  // fold=earlier|later; none: a time shown twice or skipped is 400
    int step = 60;                                   // minutes between heights
    bool events = false;                             // interval=hilo: high and low waters, sun and moon events
    // units: ft, m or cm for a tide station; knots, m/s or cm/s for a
    // current station (checked against the station where it is used).
    std::string zone, units, method = "file", datum;
    OutputFormat format = OutputFormat::json;
    ebbon_host::Clock clock = ebbon_host::Clock::h24;  // clock=24|12, of format=text
    bool ics_sun = false, ics_moon = false;            // ics_sun=true, ics_moon=true: with format=ics only
};
PredictionsQuery parse_predictions_query(const Params& params);
// The days of a query once its begin is known: ApiError 400 when end comes
// before begin or the span exceeds the limit of its step.
long checked_days(const PredictionsQuery& q, CivilDate begin, CivilDate end);

// GET /api/v1/plot?station=&begin=&days=&zone=&units=&method=&datum=
struct PlotQuery {
    std::string station;
    std::optional<CivilDate> begin;
    int days = 1;  // 1 .. 7
    std::string zone, units, method = "file", datum;
};
PlotQuery parse_plot_query(const Params& params);

// A local date and clock time, minutes after midnight.
struct DateTime {
    CivilDate date;
    int minute = 0;
};

// GET /api/prod/datagetter: the subset of the NOAA CO-OPS data API's
// parameters for tide predictions and current predictions.
enum class NoaaZone { gmt, lst, lst_ldt };
enum class NoaaFormat { json, csv, xml };
struct NoaaQuery {
    std::string product, station;
    std::optional<DateTime> begin, end;  // end of a date alone: 23:59 of that day
    std::optional<int> range_hours;
    std::string date;  // today, latest, recent, or empty
    std::string datum = "MLLW";
    NoaaZone zone = NoaaZone::gmt;
    bool metric = true;  // units=metric (the API's default) or english
    int step = 6;        // minutes; 0 for hilo (tides) or MAX_SLACK (currents)
    NoaaFormat format = NoaaFormat::xml;
    bool currents = false;  // product=currents_predictions
};
// Throws ApiError; the format is read first, so that the error can be
// written in the format asked for (noaa_format).
NoaaQuery parse_noaa_query(const Params& params);
NoaaFormat noaa_format(const Params& params);
// yyyyMMdd, yyyyMMdd HH:mm, MM/dd/yyyy or MM/dd/yyyy HH:mm; `end` sets a
// date alone to its last minute.
std::optional<DateTime> parse_noaa_date(std::string_view text, bool end);

}  // namespace ebbon_server
