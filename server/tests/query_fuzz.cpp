// libFuzzer harness of the server's query parsing (server/src/query.cpp):
// the first byte picks the endpoint, the rest is a query string
// (name=value&..., %XX decoded as the HTTP library decodes it).  Every
// input must end in a query or an ApiError with a status of 400 or more,
// and what is accepted must lie within the documented limits.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ebbon_server/query.hpp"

using namespace ebbon_server;

namespace {

// Anything that is not a '+' or a '%' followed by two hex digits is copied unchanged, so "%4" and
// "%zz" stay as they are, while "a%2Bb" becomes "a+b": a decoded character is not looked at again.
std::string decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+')
            out += ' ';
        else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            // The two isxdigit tests above keep std::stoi from throwing, and from accepting a sign
            // or a space as part of the number.
            out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else
            out += s[i];
    }
    return out;
}

// Splits at '&' and '=' before decoding, so an encoded %26 or %3D stays inside its name or value.
// "a=1&b" gives a with "1" and b with an empty value.
Params parsed(std::string_view q) {
    Params p;
    while (!q.empty()) {
        const std::size_t amp = q.find('&');
        const std::string_view pair = q.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // Only the first '=' separates: "a=b=c" is the name a with the value "b=c".
        p.emplace(decoded(pair.substr(0, eq)), eq == std::string_view::npos ? "" : decoded(pair.substr(eq + 1)));
        // Needed for the loop to end: npos + 1 wraps to 0, and remove_prefix(0) would leave q
        // unchanged.
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
    return p;
}

// Aborting makes libFuzzer record the input as a crash, and unlike assert it also works with
// NDEBUG defined.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "query_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

// Only ApiError is caught, so any other exception leaves the harness and counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Params params = parsed(text);
    try {
        switch (data[0] % 5) {
            case 0: {
                const StationsQuery q = parse_stations_query(params);
                require(q.limit >= 1 && q.limit <= 500, "stations: limit out of range");
                // A NaN latitude fails too, since both comparisons are then false.
                if (q.near) require(q.near->first >= -90 && q.near->first <= 90, "stations: latitude");
                break;
            }
            case 1: {
                const PredictionsQuery q = parse_predictions_query(params);
                require(!q.station.empty(), "predictions: no station");
                // step >= 1 is tested before 60 % q.step, which keeps a zero step from dividing.
                // 15 passes; 7 does not, as 60 % 7 is 4.
                require(q.events || (q.step >= 1 && q.step <= 60 && 60 % q.step == 0), "predictions: step");
                if (q.begin && q.end) {
                    // An ApiError thrown here is an accepted outcome as well, and ends in the
                    // catch below.
                    const long days = checked_days(q, q.begin->date, q.end->date);
                    require(days >= 1 && days <= max_days, "predictions: days");
                    require(q.events || q.step >= 5 || days <= max_days_minutes, "predictions: minute days");
                }
                if (q.begin) require(ebbon_host::within_years(q.begin->date), "predictions: begin");
                break;
            }
            case 2: {
                const PlotQuery q = parse_plot_query(params);
                require(q.days >= 1 && q.days <= 7, "plot: days");
                break;
            }
            case 3: {
                const NoaaQuery q = parse_noaa_query(params);
                require(q.product == "predictions" && !q.station.empty(), "datagetter: product or station");
                require(q.step >= 0 && q.step <= 60, "datagetter: interval");
                if (q.range_hours) require(*q.range_hours >= 1 && *q.range_hours <= max_days * 24, "range");
                break;
            }
            case 4: {
                // This case passes the raw text, undecoded, to the date parser, once for each
                // value of its flag.
                for (bool end : {false, true})
                    if (const auto t = parse_noaa_date(text, end)) {
                        require(t->minute >= 0 && t->minute < 1440, "datagetter date: minute");
                        require(t->date.month >= 1 && t->date.month <= 12 && t->date.day >= 1 &&
                                    t->date.day <= ebbon_host::days_in_month(t->date.year, t->date.month),
                                "datagetter date: not a calendar day");
                    }
                break;
            }
        }
    } catch (const ApiError& e) {
        require(e.status >= 400 && e.status < 600 && e.what()[0] != '\0', "an error without status or message");
    }
    return 0;
}
