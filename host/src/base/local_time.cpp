#include "ebbon_host/local_time.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace ebbon_host {

std::optional<LocalDateTime> parse_local_date_time(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    const auto date = parse_date(text.substr(0, 10));
    if (!date) return std::nullopt;
    LocalDateTime t{*date, 0, false};
    if (text.size() == 10) return t;
    const std::string rest(text.substr(10));
    // "THH:MM" or " HH:MM", then ":SS" or nothing.
    auto digits = [&](std::size_t at) {
        return at + 1 < rest.size() && std::isdigit((unsigned char)rest[at]) &&
               std::isdigit((unsigned char)rest[at + 1]);
    };
    if ((rest[0] != 'T' && rest[0] != ' ') || (rest.size() != 6 && rest.size() != 9)) return std::nullopt;
    if (!digits(1) || rest[3] != ':' || !digits(4)) return std::nullopt;
    const int hour = std::stoi(rest.substr(1, 2)), minute = std::stoi(rest.substr(4, 2));
    int second = 0;
    if (rest.size() == 9) {
        if (rest[6] != ':' || !digits(7)) return std::nullopt;
        second = std::stoi(rest.substr(7, 2));
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    t.seconds = hour * 3600 + minute * 60 + second;
    t.has_time = true;
    return t;
}

std::int64_t utc_of_local(const Zone& zone, CivilDate date, int seconds, Fold fold) {
    const std::int64_t local = std::int64_t(days_from_civil(date)) * 86400 + seconds;
    // The offsets in force a day either side; a zone changes its clock at
    // most once in that time wherever tzdata's zones are used.
    std::vector<int> offsets;
    for (const std::int64_t probe : {local - 86400, local, local + 86400}) {
        const int o = zone.at(probe).offset_minutes;
        if (std::find(offsets.begin(), offsets.end(), o) == offsets.end()) offsets.push_back(o);
    }
    std::vector<std::int64_t> instants;
    for (const int o : offsets) {
        const std::int64_t utc = local - std::int64_t(o) * 60;
        if (zone.at(utc).offset_minutes == o) instants.push_back(utc);
    }
    std::sort(instants.begin(), instants.end());
    instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
    if (instants.size() == 1) return instants.front();
    const std::string when = fmt::format("{} {:02}:{:02} in {}", format_date(date), seconds / 3600, seconds / 60 % 60,
                                         zone.name());
    if (instants.size() > 1) {
        if (fold == Fold::none) {
            FoldError e(
                fmt::format("{} happens twice, the clock going back ({} and {}); give --fold earlier or "
                            "--fold later",
                            when, iso_local(instants.front(), zone.at(instants.front()).offset_minutes),
                            iso_local(instants.back(), zone.at(instants.back()).offset_minutes)));
            throw e;
        }
        return fold == Fold::earlier ? instants.front() : instants.back();
    }
    // Skipped: the instant of the jump is the first whose local clock lies
    // past the time asked for.  Of the two offsets, the one before the jump
    // places the time after it; search between the two readings.
    std::int64_t lo = local - std::int64_t(*std::max_element(offsets.begin(), offsets.end())) * 60;
    std::int64_t hi = local - std::int64_t(*std::min_element(offsets.begin(), offsets.end())) * 60;
    if (fold == Fold::none) {
        FoldError e(
            fmt::format("{} does not happen, the clock jumping over it; give --fold earlier or --fold later for "
                        "the moment of the jump",
                        when));
        e.skipped = true;
        throw e;
    }
    // The last instant whose clock reads before the time, plus one second.
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (mid + std::int64_t(zone.at(mid).offset_minutes) * 60 < local)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

}  // namespace ebbon_host
