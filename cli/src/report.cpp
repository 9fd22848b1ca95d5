/*
 * Formats predicted days and station lists as plain text, CSV or JSON strings. Single days go
 * through day_text(), day_csv() or day_json(); a run of days goes through RangeWriter, whose
 * begin(), day() and end() results must be joined in that order to form one document. The JSON
 * forms share station_json() and day_fields(), so a day has the same fields in both. Sun events
 * and tide events meet in day_events(), which merges them into one list by time.
 */
#include "report.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ebbon_cli {
namespace {

// JSON whose numbers are floats, so that each is written in the shortest
// form that reads back to the same float.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// An event that does not occur becomes JSON null, so the key is present for every day.
Json sun_json(float minutes) {
    const auto clock = clock_hms(minutes);
    return clock ? Json(*clock) : Json(nullptr);
}

// An offset station reports a null mean level and gains a reference entry, and an empty datum
// becomes null. The reference pointer is followed only when is_offset() holds.
Json station_json(const Station& st) {
    Json j{{"name", st.name},
           {"latitude", static_cast<float>(st.latitude())},
           {"longitude", static_cast<float>(st.longitude())},
           {"mean_level", st.is_offset() ? Json(nullptr) : Json(st.mean_level)},
           {"units", st.units},
           {"datum", st.datum.empty() ? Json(nullptr) : Json(st.datum)}};
    if (st.is_offset()) j["reference"] = {{"station", st.reference_key}, {"name", st.reference->name}};
    return j;
}

// The sign is printed on its own because integer division would lose it: -30 minutes has 0 whole
// hours, yet must read -0:30. A correction of 75 minutes reads +1:15.
std::string offset_text(const OffsetPair& c, const std::string& units) {
    return fmt::format("{}{}:{:02} ×{} {:+} {}", c.minutes < 0 ? '-' : '+', std::abs(c.minutes) / 60,
                       std::abs(c.minutes) % 60, c.factor, c.add, units);
}

// The day's fields apart from the station and the zone.
Json day_fields(const Day& day, int step) {
    Json extremes = Json::array();
    for (const TideEvent& e : day.extremes)
        extremes.push_back({{"time", clock_hm(e.minute)}, {"kind", kind_name(e.kind)},
                            {"height", e.height}});
    Json heights = Json::array();
    for (int m = 0; m < EBBON_MINUTES; m += step) heights.push_back(day.heights[m]);
    return Json{{"date", format_date(day.date)},
                {"sunrise", sun_json(day.sunrise)},
                {"sunset", sun_json(day.sunset)},
                {"extremes", std::move(extremes)},
                {"heights", std::move(heights)}};
}

// Sun events carry no height and get null here.
Json event_json(const CivilDate& date, const Event& e) {
    return Json{{"date", format_date(date)},
                {"time", e.time},
                {"event", e.name},
                {"height", e.height ? Json(*e.height) : Json(nullptr)}};
}

std::string angle_text(float degrees, float minutes, char positive, char negative) {
    // Either part may carry the sign, since a position less than one degree from zero has 0
    // degrees and signed minutes: 0 and -30 is 0°30.000' south. The digits are then printed
    // without sign.
    const bool south_or_west = degrees < 0 || minutes < 0;
    return fmt::format("{}°{:06.3f}'{}", std::fabs(degrees), std::fabs(minutes),
                       south_or_west ? negative : positive);
}

}  // namespace

std::string clock_hm(int minute) { return fmt::format("{:02}:{:02}", minute / 60, minute % 60); }

// Negative input, which includes no_sun_event, and non-finite input give no value. An input of
// 372.5 is 22350 seconds and prints as 06:12:30.
std::optional<std::string> clock_hms(float minutes) {
    if (minutes < 0 || !std::isfinite(minutes)) return std::nullopt;
    // The module forms minutes + seconds / 60 in single precision; rounding
    // to the nearest second recovers the seconds.
    const long seconds = std::lround(double(minutes) * 60.0);
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string kind_name(TideKind kind) { return kind == TideKind::high ? "high" : "low"; }

// Decided from the station alone, so a range can state the method in its head before any day has
// been predicted.
std::string heights_method(const Station& station) {
    if (!station.is_offset()) return "harmonic";
    return station.offsets.uniform() ? "offset" : "interpolated";
}

std::string day_text(const Station& st, const Day& day, int step) {
    std::string out;
    out += fmt::format("{}\n", st.name);
    out += fmt::format("position    {}  {}\n", angle_text(st.lat_deg, st.lat_min, 'N', 'S'),
                       angle_text(st.lon_deg, st.lon_min, 'E', 'W'));
    out += fmt::format("date        {}  zone UTC+9\n", format_date(day.date));
    if (st.is_offset()) {
        out += fmt::format("reference   {} {}\n", st.reference_key, st.reference->name);
        out += fmt::format("offsets     high {}, low {}\n", offset_text(st.offsets.high, st.units),
                           offset_text(st.offsets.low, st.units));
    } else {
        out += fmt::format("mean level  {} {}\n", st.mean_level, st.units);
    }
    if (!st.datum.empty()) out += fmt::format("datum       {}\n", st.datum);
    if (day.interpolated)
        out += "heights     interpolated between the corrected high and low waters\n";
    out += fmt::format("sunrise     {}\n", clock_hms(day.sunrise).value_or("none"));
    out += fmt::format("sunset      {}\n", clock_hms(day.sunset).value_or("none"));

    out += "\nhigh and low waters\n";
    if (day.extremes.empty()) out += "  none\n";
    for (const TideEvent& e : day.extremes)
        out += fmt::format("  {}  {:8.2f} {}  {}\n", clock_hm(e.minute), e.height, st.units,
                           kind_name(e.kind));

    // Bars span the day's lowest to highest minute height.
    const auto [low, high] = std::minmax_element(day.heights.begin(), day.heights.end());
    const float span = *high - *low;
    constexpr int bar_width = 40;
    out += fmt::format("\nheights every {} minutes\n", step);
    for (int m = 0; m < EBBON_MINUTES; m += step) {
        const float h = day.heights[m];
        // With a low of 0.2 and a high of 2.2, height 1.2 gets 20 of the 40 marks. A flat day has
        // span 0 and gets no bars, which avoids dividing by zero.
        const int bar = span > 0 ? static_cast<int>(std::lround((h - *low) / span * bar_width)) : 0;
        out += fmt::format("  {}  {:8.2f} {}  |{}\n", clock_hm(m), h, st.units, std::string(bar, '#'));
    }
    return out;
}

// Plain braces print the shortest digits that read back to the same float, unlike the two decimals
// of the text form.
std::string day_csv(const Day& day, int step) {
    std::string out = "time,height\n";
    for (int m = 0; m < EBBON_MINUTES; m += step)
        out += fmt::format("{},{}\n", clock_hm(m), day.heights[m]);
    return out;
}

std::string day_json(const Station& st, const Day& day, int step) {
    Json doc{{"station", station_json(st)}};
    // Built first and then copied key by key, because the map keeps insertion order and the zone
    // and method have to stand between the date and the sun times.
    Json fields = day_fields(day, step);
    doc["date"] = fields["date"];
    doc["zone"] = "+09:00";
    doc["heights_method"] = heights_method(st);
    for (const char* key : {"sunrise", "sunset", "extremes", "heights"}) doc[key] = fields[key];
    return doc.dump() + "\n";
}

std::string stations_text(const std::vector<StationListing>& list) {
    // A negative distance means none was measured. The first entry decides for the whole table, so
    // a list should have distances throughout or not at all.
    const bool near = !list.empty() && list.front().distance_km >= 0;
    std::string out = fmt::format("{:<11} {:<9} {:>9} {:>10}  {:<22} {:<6}{}name\n", "id", "kind", "latitude",
                                  "longitude", "zone", "units", near ? "     km  " : "");
    for (const StationListing& l : list) {
        const HarmonicsStation& s = *l.station;
        out += fmt::format("{:<11} {:<9} {:9.4f} {:10.4f}  {:<22} {:<6}", s.id, kind_name(s.kind), s.latitude,
                           s.longitude, s.zone, short_unit(s.units));
        // Seven characters and two spaces match the nine of the km heading.
        if (near) out += fmt::format("{:7.1f}  ", l.distance_km);
        out += s.name + "\n";
    }
    return out;
}

std::string stations_json(const std::vector<StationListing>& list) {
    // This type keeps numbers as doubles, unlike Json above, so a distance rounded to 12.4 is
    // written as 12.4.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const StationListing& l : list) {
        const HarmonicsStation& s = *l.station;
        nlohmann::ordered_json j{{"id", s.id},          {"name", s.name},           {"kind", kind_name(s.kind)},
                                 {"latitude", s.latitude}, {"longitude", s.longitude}, {"zone", s.zone},
                                 {"units", short_unit(s.units)}};
        if (l.distance_km >= 0) j["distance_km"] = std::round(l.distance_km * 10) / 10;
        out.push_back(std::move(j));
    }
    return out.dump() + "\n";
}

std::vector<Event> day_events(const Day& day) {
    std::vector<Event> events;
    // The fractional minute is kept as the sort key, so a sunrise at 372.5 comes after a high
    // water at minute 372.
    if (const auto t = clock_hms(day.sunrise)) events.push_back({day.sunrise, *t, "sunrise", {}});
    if (const auto t = clock_hms(day.sunset)) events.push_back({day.sunset, *t, "sunset", {}});
    for (const TideEvent& e : day.extremes)
        events.push_back({float(e.minute), clock_hm(e.minute), kind_name(e.kind), e.height});
    // Sun events were added first and the sort is stable, so at an equal minute they stay ahead of
    // the tide events.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.minute < b.minute; });
    return events;
}

std::string RangeWriter::begin() const {
    if (format_ == Format::csv) return events_only_ ? "date,time,event,height\n" : "date,time,height\n";
    // The station and zone are written once; the days or events follow.
    std::string head = Json{{"station", station_json(station_)},
                            {"zone", "+09:00"},
                            {"heights_method", heights_method(station_)}}
                           .dump();
    // Dropping the closing brace leaves the object open, so the array can be added as its last
    // member; end() closes both.
    head.pop_back();
    return head + (events_only_ ? ",\"events\":[" : ",\"days\":[");
}

std::string RangeWriter::day(const Day& day) {
    std::string out;
    const std::string date = format_date(day.date);
    if (format_ == Format::csv) {
        if (events_only_) {
            for (const Event& e : day_events(day))
                out += fmt::format("{},{},{},{}\n", date, e.time, e.name,
                                   e.height ? fmt::format("{}", *e.height) : "");
        } else {
            for (int m = 0; m < EBBON_MINUTES; m += step_)
                out += fmt::format("{},{},{}\n", date, clock_hm(m), day.heights[m]);
        }
        return out;
    }
    // The comma goes before each item except the first of the whole range, so first_ has to
    // survive from one day() call to the next. A day without events adds nothing and leaves the
    // flag alone.
    auto item = [&](const Json& j) {
        out += first_ ? "" : ",";
        first_ = false;
        out += j.dump();
    };
    if (events_only_) {
        for (const Event& e : day_events(day)) item(event_json(day.date, e));
    } else {
        item(day_fields(day, step_));
    }
    return out;
}

// CSV needs no closing. For JSON this completes what begin() opened, and a range without any day
// still ends as a valid empty array.
std::string RangeWriter::end() const { return format_ == Format::csv ? "" : "]}\n"; }

}  // namespace ebbon_cli
