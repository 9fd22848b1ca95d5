// What the server answers (service.hpp): the catalogue, predicted days and
// plots, written by the host library's writers.
#include "ebbon_server/service.hpp"

#include <ctime>

#include <functional>

#include <fmt/format.h>

#include "ebbon_host/current_plot.hpp"
#include "ebbon_host/current_report.hpp"
#include "ebbon_host/current_table.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/ics.hpp"
#include "ebbon_host/json_writer.hpp"
#include "ebbon_host/local_time.hpp"
#include "ebbon_host/plot.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/table.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_server {

using namespace ebbon_host;

namespace {

constexpr const char* json_type = "application/json; charset=utf-8";

// The converted stations kept at most; past it the cache starts afresh.
constexpr std::size_t max_cached_stations = 4096;

}  // namespace

// The status is put in the body as well as in the reply's own field, so a client that sees only
// the JSON can still tell the kind of failure.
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
    // The database option has to be set before the listing below, which reads finder_.database().
    finder_.set_database_option(options.database);
    // Everything read now, while one thread runs: the files' index, the
    // database's summaries, the whole catalogue for lookups by key.
    listings_ = list_catalogue(finder_.index(), finder_.database(), "", nullptr, 0, KindFilter::all);
    // The map holds positions in listings_, so the vector must not be reordered or shortened
    // afterwards. Where two listings share a key, emplace keeps the first.
    for (std::size_t i = 0; i < listings_.size(); ++i) by_key_.emplace(listings_[i].key, i);
}

// The pointer leads into listings_ and stays good only while that vector is unchanged; null means
// the catalogue has no such key.
const CatalogueListing* Service::listing(const std::string& key) const {
    const auto it = by_key_.find(key);
    return it == by_key_.end() ? nullptr : &listings_[it->second];
}

// Looks in the cache, converts on a miss, then stores. The two mutexes are taken one after the
// other and never together here, so a slow conversion does not hold up requests whose station is
// already cached. Two threads missing the same key both convert it: the later emplace changes
// nothing, and each returns its own equal copy.
std::shared_ptr<const Station> Service::find(const std::string& key, const std::string& units,
                                             const std::string& method, const std::string& datum) {
    // Only the catalogue's keys: never a path to a station file.
    if (!listing(key))
        throw ApiError(404, fmt::format("no station '{}'; /api/v1/stations?q=NAME lists them", escaped_excerpt(key)));
    // Everything that shapes the conversion is part of the key, so one station in feet and in
    // metres makes two entries. The parts are compared as spelled: an empty method and "file"
    // would both select HeightsMethod::file, yet be kept apart.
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
    // With 4096 stations held, the next store empties the map and leaves one. Requests still using
    // a dropped station are unaffected, since each holds its own shared pointer.
    if (stations_.size() >= max_cached_stations) stations_.clear();
    stations_.emplace(cache_key, st);
    return st;
}

// Parses outside the lock and keeps only names that parsed, so a bad name is parsed again and
// answered 400 each time.
Zone Service::zone(const std::string& name) {
    {
        const std::lock_guard lock(cache_mutex_);
        if (const auto it = zones_.find(name); it != zones_.end()) return it->second;
    }
    try {
        Zone z = Zone::parse(name);
        const std::lock_guard lock(cache_mutex_);
        // The names come from requests, so the map is bounded. Unlike the stations, a full map is
        // left as it is: further names still work but are parsed on every request.
        if (zones_.size() < 1024) zones_.emplace(name, z);
        return z;
    } catch (const ZoneError& e) {
        throw ApiError(400, fmt::format("zone: {}", e.what()));
    }
}

Zone Service::display_zone(const std::string& asked, const Station& st) {
    // The zone asked for wins, then the station's own, then the built-in offset written as text,
    // so that all three go through the same parser and cache.
    return zone(!asked.empty() ? asked : !st.zone.empty() ? st.zone : offset_text(EBBON_ZONE_MINUTES));
}

namespace {

// Used where a request gives no begin. The server's clock may stand outside the predicted years,
// and the error then tells the client how to get an answer anyway.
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
    // Left empty when the request names no kind, which leaves the choice to list_catalogue; the
    // constructor, by contrast, asks for KindFilter::all outright.
    std::optional<KindFilter> kinds;
    if (!q.kind.empty()) kinds = kind_filter(q.kind);
    // Without a near the pair is only a filler of zeros: the call below then passes null, so 0, 0
    // is not taken for a place.
    const double point[2] = {q.near ? q.near->first : 0, q.near ? q.near->second : 0};
    Buffer out;
    write_stations(
        out, Format::json,
        list_catalogue(finder_.index(), finder_.database(), q.text, q.near ? point : nullptr, q.limit, kinds));
    return {200, json_type, fmt::to_string(out)};
}

// Answers from the listings read at construction, without converting the station through find.
Reply Service::station(const std::string& key) {
    const CatalogueListing* l = listing(key);
    if (!l) throw ApiError(404, fmt::format("no station '{}'", escaped_excerpt(key)));
    // The catalogue's own JSON of the one station, without its array.
    Buffer out;
    write_stations(out, Format::json, {*l});
    std::string text = fmt::to_string(out);
    // Drops the first character and the last two, the array's brackets and the final newline, then
    // puts the newline back: of 100 characters, those at 1 to 97 remain. This depends on the exact
    // form write_stations gives, so a change of its spacing must be matched here.
    return {200, json_type, text.substr(1, text.size() - 3) + "\n"};
}

namespace {

// The UTC second a begin or end names in the zone, as `ebbon range` takes
// --from and --to: a date alone is its local midnight, or with `end` the
// next day's; a time the clock shows twice or skips needs a fold.
std::int64_t instant(const char* name, const LocalDateTime& t, const Zone& zone, Fold fold, bool end) {
    // The day's start is in minutes, hence the 60. An end of 10 March becomes the midnight that
    // opens 11 March, so the exclusive bound takes in the whole of the 10th. The fold plays no
    // part for a date alone.
    if (!t.has_time) return zone.day(end ? add_days(t.date, 1) : t.date).start * 60;
    try {
        return utc_of_local(zone, t.date, t.seconds, fold);
    } catch (const FoldError& e) {
        // The host's message names the command line's option: here the parameter.
        std::string message = e.what();
        // Turns "--fold 1" into "fold=1", 7 being the length of the text searched for. The
        // replacement does not contain that text, so the loop ends.
        for (std::size_t at; (at = message.find("--fold ")) != std::string::npos;) message.replace(at, 7, "fold=");
        throw ApiError(400, fmt::format("{}: {}", name, message));
    }
}

constexpr const char* csv_type = "text/csv; charset=utf-8";
constexpr const char* text_type = "text/plain; charset=utf-8";

// The days of a current station, each limited to [from, to) (UTC
// seconds), as `ebbon range` writes them: a table of events (text), the
// events as a calendar (ics), the speeds or events in csv or json.
Reply current_predictions(const PredictionsQuery& q, const Station& st, const Zone& z, CivilDate first, CivilDate last,
                          std::int64_t from, std::int64_t to) {
    // No units means knots. A unit of height gives no SpeedUnit, which is how a request for feet
    // at a current station is refused below.
    const std::optional<SpeedUnit> unit = q.units.empty() ? SpeedUnit::knots : speed_unit(q.units);
    if (!unit)
        throw ApiError(400, fmt::format("units: {} is a current station, its speeds are in knots, m/s or cm/s",
                                        printable(st.name)));
    CurrentForecast forecast(st, z, *unit);
    // Text lists the moon's events; ics with ics_moon.
    const bool moon = q.format == OutputFormat::text || (q.format == OutputFormat::ics && q.ics_moon);
    // Forecasts each local day in full and clips it afterwards, handing over both, so that a
    // writer can tell a day cut by from or to from a complete one.
    const auto each_day = [&](const std::function<void(const CurrentDay& whole, const CurrentDay& part)>& f) {
        for (long n = days_from_civil(first); n <= days_from_civil(last); ++n) {
            const CurrentDay whole = forecast.day(civil_from_days(n), moon);
            f(whole, clip_current_day(whole, from, to));
        }
    };
    Buffer out;
    if (q.format == OutputFormat::text) {
        CurrentEventTable table(out, st, z.name(), *unit, q.clock);
        table.begin();
        each_day([&](const CurrentDay& whole, const CurrentDay& day) {
            // The last argument says whether the day is complete. Comparing with the day's own
            // length rather than 1440 minutes lets an unclipped 23-hour day at a clock change
            // count as complete.
            table.day(day, day.day.span.minutes == whole.day.span.minutes);
        });
        return {200, text_type, fmt::to_string(out)};
    }
    if (q.format == OutputFormat::ics) {
        std::vector<IcsEvent> events;
        each_day([&](const CurrentDay&, const CurrentDay& day) {
            for (IcsEvent& e : ics_current_day_events(st, day, q.ics_sun, q.ics_moon)) events.push_back(std::move(e));
        });
        const IcsCalendar calendar{"Currents: " + st.name, ics_station_key(st), st.name,
                                   std::pair{st.latitude(), st.longitude()}, std::int64_t(std::time(nullptr))};
        return {200, "text/calendar; charset=utf-8", ics_text(calendar, events)};
    }
    const Format f = q.format == OutputFormat::json ? Format::json : Format::csv;
    CurrentRangeWriter writer(out, st, z.name(), *unit, f, q.events, q.step);
    writer.begin();
    each_day([&](const CurrentDay&, const CurrentDay& day) { writer.day(day); });
    writer.end();
    return {200, f == Format::json ? json_type : csv_type, fmt::to_string(out)};
}

}  // namespace

Reply Service::predictions(const Params& params) {
    // The query's own errors come first, then the station, the zone and the instants, each needing
    // the one before: the default zone is the station's, and local dates mean nothing without a
    // zone.
    const PredictionsQuery q = parse_predictions_query(params);
    // Speeds are a current forecast's units, not the station's conversion.
    const bool speed = speed_unit(q.units).has_value();
    // A speed unit is withheld here because the station may yet prove to be a tide station; that
    // is known only once it is loaded, and is checked further down.
    const std::shared_ptr<const Station> st = find(q.station, speed ? "" : q.units, q.method, q.datum);
    const Zone z = display_zone(q.zone, *st);
    const LocalDateTime begin = q.begin ? *q.begin : LocalDateTime{today_in(z), 0, false};
    // The default end is begin's date without its time, which instant carries to the next
    // midnight. A begin of 18:00 with no end thus covers the last six hours of an ordinary day.
    const LocalDateTime end = q.end.value_or(LocalDateTime{begin.date, 0, false});
    const std::int64_t from = instant("begin", begin, z, q.fold, false);
    const std::int64_t to = instant("end", end, z, q.fold, true);
    if (to <= from) throw ApiError(400, "end does not come after begin");
    // Since to is exclusive, the last day is that of the second before it. An end at midnight
    // opening the 11th gives the 10th; without the 1, an empty 11th would be added.
    const CivilDate first = z.date_of(from), last = z.date_of(to - 1);
    if (!within_years(last)) throw ApiError(400, fmt::format("end lies after {}", last_year));
    checked_days(q, first, last);
    try {
        // Called inside the try so that a StationError from a current forecast becomes a 400 just
        // as one from a tide forecast does.
        if (st->current) return current_predictions(q, *st, z, first, last, from, to);
        if (speed)
            throw ApiError(
                400, fmt::format("units: {} is a tide station, its heights are in ft, m or cm", printable(st->name)));
        Forecast forecast(*st, z);
        Buffer out;
        const auto each_day = [&](const std::function<void(const Day& whole, const Day& part)>& f) {
            for (long n = days_from_civil(first); n <= days_from_civil(last); ++n) {
                const Day whole = forecast.day(civil_from_days(n));
                f(whole, clip_day(whole, from, to));
            }
        };
        switch (q.format) {
            case OutputFormat::json:
            case OutputFormat::csv: {
                const Format f = q.format == OutputFormat::json ? Format::json : Format::csv;
                // The rows of heights show no moon.
                if (f == Format::csv && !q.events) forecast.without_moon();
                RangeWriter writer(out, *st, z.name(), f, q.events, q.step);
                writer.begin();
                each_day([&](const Day&, const Day& day) { writer.day(day); });
                writer.end();
                return {200, f == Format::json ? json_type : csv_type, fmt::to_string(out)};
            }
            case OutputFormat::text: {
                EventTable table(out, *st, z.name(), q.clock);
                table.begin();
                each_day([&](const Day& whole, const Day& day) {
                    // As for currents, equal spans mark a day that from and to left whole.
                    table.day(day, day_events(day), day.span.minutes == whole.span.minutes);
                });
                return {200, text_type, fmt::to_string(out)};
            }
            case OutputFormat::ics: {
                std::vector<IcsEvent> events;
                each_day([&](const Day&, const Day& day) {
                    for (IcsEvent& e : ics_day_events(*st, day, q.ics_sun, q.ics_moon)) events.push_back(std::move(e));
                });
                const IcsCalendar calendar{"Tides: " + st->name, ics_station_key(*st), st->name,
                                           std::pair{st->latitude(), st->longitude()},
                                           std::int64_t(std::time(nullptr))};
                return {200, "text/calendar; charset=utf-8", ics_text(calendar, events)};
            }
        }
    } catch (const StationError& e) {
        throw ApiError(400, e.what());
    }
    // Each format above returns, so this is reached only by a value outside those cases.
    throw ApiError(500, "unknown format");
}

// Unlike predictions, a plot takes a count of whole local days from begin, so nothing is clipped.
Reply Service::plot(const Params& params) {
    const PlotQuery q = parse_plot_query(params);
    const std::optional<SpeedUnit> speed = speed_unit(q.units);
    const std::shared_ptr<const Station> st = find(q.station, speed ? "" : q.units, q.method, q.datum);
    const Zone z = display_zone(q.zone, *st);
    const CivilDate begin = q.begin ? *q.begin : today_in(z);
    // The first day counts, so three days from the 10th end on the 12th, begin plus 2.
    if (!within_years(add_days(begin, q.days - 1))) throw ApiError(400, "the days lie outside the years predicted");
    // The kinds clash when a speed is asked of a tide station or a height of a current one. Empty
    // units are let through, as they name no speed and would otherwise be refused for every
    // current station.
    if (bool(speed) != bool(st->current) && !q.units.empty())
        throw ApiError(400, fmt::format("units: {} is a {}", printable(st->name),
                                        st->current ? "current station; its speeds are in knots, m/s or cm/s"
                                                    : "tide station; its heights are in ft, m or cm"));
    if (st->current) {
        CurrentForecast forecast(*st, z, speed.value_or(SpeedUnit::knots));
        std::vector<CurrentDay> days;
        for (int i = 0; i < q.days; ++i) days.push_back(forecast.day(add_days(begin, i)));
        return {200, "image/svg+xml; charset=utf-8", plot_current_svg(*st, days)};
    }
    Forecast forecast(*st, z);
    std::vector<Day> days;
    for (int i = 0; i < q.days; ++i) days.push_back(forecast.day(add_days(begin, i)));
    return {200, "image/svg+xml; charset=utf-8", plot_svg(*st, days)};
}

}  // namespace ebbon_server
