// What the server answers (service.hpp): the catalogue, predicted days and
// plots, written by the host library's writers.
#include "ebbon_server/service.hpp"

#include <fmt/format.h>

#include "ebbon_host/forecast.hpp"
#include "ebbon_host/json_writer.hpp"
#include "ebbon_host/plot.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_server {

using namespace ebbon_host;

namespace {

constexpr const char* json_type = "application/json; charset=utf-8";

// The converted stations kept at most; past it the cache starts afresh.
constexpr std::size_t max_cached_stations = 4096;

}  // namespace

Reply error_reply(int status, const std::string& message) {
    Buffer out;
    JsonWriter j(out);
    j.begin_object();
    j.key("error");
    j.begin_object();
    j.member("message", message);
    j.member("status", status);
    j.end_object();
    j.end_object();
    out.push_back('\n');
    return {status, json_type, fmt::to_string(out)};
}

Service::Service(const ServiceOptions& options) : finder_(options.harmonics) {
    finder_.set_database_option(options.database);
    // Everything read now, while one thread runs: the files' index, the
    // database's summaries, the whole catalogue for lookups by key.
    listings_ = list_catalogue(finder_.index(), finder_.database(), "", nullptr, 0, KindFilter::all);
    for (std::size_t i = 0; i < listings_.size(); ++i) by_key_.emplace(listings_[i].key, i);
}

const CatalogueListing* Service::listing(const std::string& key) const {
    const auto it = by_key_.find(key);
    return it == by_key_.end() ? nullptr : &listings_[it->second];
}

std::shared_ptr<const Station> Service::find(const std::string& key, const std::string& units,
                                             const std::string& method, const std::string& datum) {
    // Only the catalogue's keys: never a path to a station file.
    if (!listing(key))
        throw ApiError(404, fmt::format("no station '{}'; /api/v1/stations?q=NAME lists them", escaped_excerpt(key)));
    const std::string cache_key = fmt::format("{}\n{}\n{}\n{}", key, units, method, datum);
    {
        const std::lock_guard lock(cache_mutex_);
        if (const auto it = stations_.find(cache_key); it != stations_.end()) return it->second;
    }
    std::shared_ptr<const Station> st;
    try {
        const std::lock_guard lock(finder_mutex_);
        st = std::make_shared<const Station>(
            finder_.find(key, units, method == "module" ? HeightsMethod::module : HeightsMethod::file, nullptr, datum));
    } catch (const AmbiguousStation& e) {
        throw ApiError(400, e.what());
    } catch (const StationError& e) {
        throw ApiError(400, e.what());
    }
    const std::lock_guard lock(cache_mutex_);
    if (stations_.size() >= max_cached_stations) stations_.clear();
    stations_.emplace(cache_key, st);
    return st;
}

Zone Service::zone(const std::string& name) {
    {
        const std::lock_guard lock(cache_mutex_);
        if (const auto it = zones_.find(name); it != zones_.end()) return it->second;
    }
    try {
        Zone z = Zone::parse(name);
        const std::lock_guard lock(cache_mutex_);
        if (zones_.size() < 1024) zones_.emplace(name, z);
        return z;
    } catch (const ZoneError& e) {
        throw ApiError(400, fmt::format("zone: {}", e.what()));
    }
}

Zone Service::display_zone(const std::string& asked, const Station& st) {
    return zone(!asked.empty() ? asked : !st.zone.empty() ? st.zone : offset_text(EBBON_ZONE_MINUTES));
}

namespace {

CivilDate today_in(const Zone& zone) {
    const CivilDate today = zone.today();
    if (!within_years(today))
        throw ApiError(400, fmt::format("today, {} in {}, lies outside the years {} to {}; give begin",
                                        format_date(today), zone.name(), first_year, last_year));
    return today;
}

}  // namespace

Reply Service::stations(const Params& params) {
    const StationsQuery q = parse_stations_query(params);
    std::optional<KindFilter> kinds;
    if (!q.kind.empty()) kinds = kind_filter(q.kind);
    const double point[2] = {q.near ? q.near->first : 0, q.near ? q.near->second : 0};
    Buffer out;
    write_stations(
        out, Format::json,
        list_catalogue(finder_.index(), finder_.database(), q.text, q.near ? point : nullptr, q.limit, kinds));
    return {200, json_type, fmt::to_string(out)};
}

Reply Service::station(const std::string& key) {
    const CatalogueListing* l = listing(key);
    if (!l) throw ApiError(404, fmt::format("no station '{}'", escaped_excerpt(key)));
    // The catalogue's own JSON of the one station, without its array.
    Buffer out;
    write_stations(out, Format::json, {*l});
    std::string text = fmt::to_string(out);
    return {200, json_type, text.substr(1, text.size() - 3) + "\n"};
}

Reply Service::predictions(const Params& params) {
    const PredictionsQuery q = parse_predictions_query(params);
    const std::shared_ptr<const Station> st = find(q.station, q.units, q.method, q.datum);
    const Zone z = display_zone(q.zone, *st);
    const CivilDate begin = q.begin ? *q.begin : today_in(z);
    const CivilDate end = q.end.value_or(begin);
    const long days = checked_days(q, begin, end);
    Forecast forecast(*st, z);
    Buffer out;
    switch (q.format) {
        case OutputFormat::json:
        case OutputFormat::csv: {
            const Format f = q.format == OutputFormat::json ? Format::json : Format::csv;
            RangeWriter writer(out, *st, z.name(), f, q.events, q.step);
            writer.begin();
            for (long n = days_from_civil(begin); n <= days_from_civil(end); ++n)
                writer.day(forecast.day(civil_from_days(n)));
            writer.end();
            return {200, f == Format::json ? json_type : "text/csv; charset=utf-8", fmt::to_string(out)};
        }
        case OutputFormat::text:
            // One day's table; several days in turn land with the range
            // command's text tables.
            if (days != 1) throw ApiError(501, "format=text gives one day: give begin alone");
            write_day(out, Format::text, *st, forecast.day(begin), q.step);
            return {200, "text/plain; charset=utf-8", fmt::to_string(out)};
        case OutputFormat::ics:
            // Lands with the calendar (ICS) writer of the host library.
            throw ApiError(501, "format=ics is not offered yet");
    }
    throw ApiError(500, "unknown format");
}

Reply Service::plot(const Params& params) {
    const PlotQuery q = parse_plot_query(params);
    const std::shared_ptr<const Station> st = find(q.station, q.units, q.method, q.datum);
    const Zone z = display_zone(q.zone, *st);
    const CivilDate begin = q.begin ? *q.begin : today_in(z);
    if (!within_years(add_days(begin, q.days - 1))) throw ApiError(400, "the days lie outside the years predicted");
    Forecast forecast(*st, z);
    std::vector<Day> days;
    for (int i = 0; i < q.days; ++i) days.push_back(forecast.day(add_days(begin, i)));
    return {200, "image/svg+xml; charset=utf-8", plot_svg(*st, days)};
}

}  // namespace ebbon_server
