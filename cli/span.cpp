// The options of a span of local time, the clock of text output, and
// several stations in one run.
#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/local_time.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_cli {
namespace {

// Turns --from and --to into a half-open range of UTC seconds, plus the first and last local days
// it touches, which callers loop over. add_span_options registers the texts, and time_span reads
// them once the zone is known. The rest registers the clock and station options and runs a
// callback once per station, framing several JSON documents as one array.
const char* const local_help =
    "a local date YYYY-MM-DD or date and time YYYY-MM-DDTHH:MM (or \"YYYY-MM-DD HH:MM\") in the zone";

// The instant a --from or --to names; a date alone is its local midnight,
// or, with `end`, the next day's.
std::int64_t instant(const std::string& option, const std::string& text, const Zone& zone, Fold fold, bool end) {
    const auto t = parse_local_date_time(text);
    if (!t)
        throw UsageError(fmt::format("{}: '{}' is not a local date YYYY-MM-DD or date and time YYYY-MM-DDTHH:MM",
                                     option, escaped_excerpt(text)));
    if (!within_years(t->date))
        throw UsageError(
            fmt::format("{}: {} lies outside the years {} to {}", option, format_date(t->date), first_year, last_year));
    if (!t->has_time) {
        // The end is exclusive, so --to the 5th becomes the start of the 6th and the 5th is
        // included whole.
        const CivilDate d = end ? add_days(t->date, 1) : t->date;
        // Day starts are in minutes, instants in seconds.
        return zone.day(d).start * 60;
    }
    try {
        return utc_of_local(zone, t->date, t->seconds, fold);
    } catch (const FoldError& e) {
        // Rethrown as a UsageError so that it exits with status 2 and names the option.
        throw UsageError(fmt::format("{}: {}", option, e.what()));
    }
}

}  // namespace

void add_span_options(CLI::App& command, SpanOptions& o, bool required) {
    CLI::Option* from = command.add_option("--from", o.from, fmt::format("start: {}", local_help))->required(required);
    CLI::Option* to = command.add_option("--to", o.to, fmt::format("end: {} (a date is included whole)", local_help))
                          ->required(required)
                          ->needs(from);
    // Needed both ways: where the pair is optional, either one alone is refused.
    from->needs(to);
    o.from_option = from;
    command
        .add_option("--fold", o.fold,
                    "a --from or --to time the clock shows twice as it goes back: earlier or later of the two "
                    "(a time it skips: the moment of the jump); default: an error")
        ->check(CLI::IsMember({"earlier", "later"}));
}

TimeSpan time_span(const SpanOptions& o, const Zone& zone) {
    const Fold fold = o.fold == "earlier" ? Fold::earlier : o.fold == "later" ? Fold::later : Fold::none;
    TimeSpan s{};
    s.from = instant("--from", o.from, zone, fold, false);
    s.to = instant("--to", o.to, zone, fold, true);
    // Equal instants are refused too, but the same date twice is one whole day.
    if (s.to <= s.from) throw UsageError(fmt::format("--to {} does not come after --from {}", o.to, o.from));
    // The last second inside the span is checked, since a --to on the last day of last_year ends
    // at the next year's first midnight.
    if (!within_years(zone.date_of(s.to - 1))) throw UsageError(fmt::format("--to {} ends after {}", o.to, last_year));
    s.first = zone.date_of(s.from);
    s.last = zone.date_of(s.to - 1);
    return s;
}

void add_clock_option(CLI::App& command, Clock& clock) {
    static const std::map<std::string, Clock> names{{"24", Clock::h24}, {"12", Clock::h12}};
    // CLI11 runs the transform added last first, so the text must be 12 or 24 before it is mapped
    // to the enum; CheckedTransformer alone would also accept the enum's underlying number.
    command.add_option("--clock", clock, "text output's clock: 24 (18:40) or 12 (6:40 PM); default: 24")
        ->transform(CLI::CheckedTransformer(names).description(""))
        ->transform(CLI::IsMember({"12", "24"}))
        ->type_name("TEXT");
}

void add_stations_option(CLI::App& command, StationOptions& o, std::vector<std::string>& stations) {
    o.naming.push_back(command.add_option("--station", stations, station_help + "; may be given more than once"));
}

}  // namespace ebbon_cli

namespace ebbon_cli {

void for_each_station(const StationOptions& base, const std::vector<std::string>& stations, Format format,
                      const std::function<void(const StationOptions&, std::size_t)>& each) {
    const bool wrap = stations.size() > 1 && format == Format::json;
    if (wrap) emit(std::string_view("{\"stations\":["));
    // Without --station there is still one run, with an empty name.
    const std::vector<std::string> names = stations.empty() ? std::vector<std::string>{""} : stations;
    for (std::size_t i = 0; i < names.size(); ++i) {
        StationOptions o = base;
        o.station = names[i];
        // `each` writes the commas between JSON documents itself, from the index.
        each(o, i);
    }
    if (wrap) emit(std::string_view("]}\n"));
}

}  // namespace ebbon_cli
