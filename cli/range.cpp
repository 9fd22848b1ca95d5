// ebbon range: several days in turn.
#include <cstdlib>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/forecast.hpp"
#include "ebbon_host/ics.hpp"

namespace ebbon_cli {
namespace {

struct RangeOptions {
    StationOptions station;
    std::string from, to;
    int step = 60;
    bool events_only = false;
    bool ics_sun = false;
    Format format = Format::csv;
};

// When the file was made, for DTSTAMP: now, or SOURCE_DATE_EPOCH where it
// is set (a file made twice is then the same file).
std::int64_t ics_stamp() {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long v = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0' && v >= 0) return v;
    }
    return std::int64_t(std::time(nullptr));
}

// The days as one iCalendar file, each high and low water (and sun event)
// an event at its UTC minute.
void run_range_ics(const RangeOptions& o, const Station& st, Forecast& forecast, CivilDate from, CivilDate to) {
    std::vector<IcsEvent> events;
    for (long n = days_from_civil(from); n <= days_from_civil(to); ++n) {
        const CivilDate d = civil_from_days(n);
        try {
            for (IcsEvent& e : ics_day_events(st, forecast.day(d), o.ics_sun)) events.push_back(std::move(e));
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("{}: {}", format_date(d), e.what()));
        }
    }
    const IcsCalendar calendar{"Tides: " + st.name, ics_station_key(st), st.name,
                               std::pair{st.latitude(), st.longitude()}, ics_stamp()};
    emit(ics_text(calendar, events));
}

void run_range(const RangeOptions& o) {
    const Station st = load_station(o.station, o.format);
    const Zone zone = display_zone(o.station, st);
    const CivilDate from = date_option("--from", o.from, zone), to = date_option("--to", o.to, zone);
    if (days_from_civil(to) < days_from_civil(from))
        throw UsageError(fmt::format("--to {} comes before --from {}", o.to, o.from));
    Forecast forecast(st, zone);
    if (o.format == Format::ics) {
        run_range_ics(o, st, forecast, from, to);
        note_file_years(forecast, st);
        return;
    }
    if (o.ics_sun) throw UsageError("--ics-sun: only with --format ics");
    Buffer out;
    RangeWriter writer(out, st, zone.name(), o.format, o.events_only, o.step);
    writer.begin();
    emit(out);
    for (long n = days_from_civil(from); n <= days_from_civil(to); ++n) {
        // A day that fails says which: what came before it stands, and the
        // exit status tells that the output is not whole.
        const CivilDate d = civil_from_days(n);
        try {
            writer.day(forecast.day(d));
            emit(out);
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("{}: {}", format_date(d), e.what()));
        }
    }
    writer.end();
    emit(out);
    note_file_years(forecast, st);
}

}  // namespace

void setup_range(CLI::App& app) {
    auto o = std::make_shared<RangeOptions>();
    CLI::App* range = app.add_subcommand("range", "Several days in turn, from one date to another.");
    range->add_option("--from", o->from, "first local date YYYY-MM-DD")->required();
    range->add_option("--to", o->to, "last local date YYYY-MM-DD")->required();
    add_station_option(*range, o->station);
    add_format_option(*range, o->format, {Format::csv, Format::json, Format::ics});
    add_step_option(*range, o->step);
    range->add_flag("--events", o->events_only, "only high and low waters and sun events, one row each");
    range->add_flag("--ics-sun", o->ics_sun,
                    "with --format ics: sunrises and sunsets as events too (high and low waters always)");
    add_source_options(*range, o->station);
    add_method_option(*range, o->station);
    add_zone_option(*range, o->station);
    range->callback([o] { run_range(*o); });
}

}  // namespace ebbon_cli
