/*
 * Draws consecutive days as one SVG string and writes text to disk by way of a temporary file.
 * plot_svg() first fixes the height scale from all minutes of all days, then maps minutes and
 * heights to pixels with two small functions that the later steps share. Elements are appended
 * from back to front: night shading, grid, labels, frame, curve and event marks, because SVG
 * paints later elements over earlier ones. The list of days must not be empty, since its first day
 * seeds the scale and the title.
 */
#include "plot.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "report.hpp"

#include <unistd.h>

namespace ebbon_cli {
namespace {

constexpr double width = 1000, height = 540;
constexpr double left = 78, right = 24, top = 64, bottom = 64;
// The margins leave a drawing area of 898 by 412 units.
constexpr double plot_w = width - left - right, plot_h = height - top - bottom;

// Each input character is looked at once, so the ampersands of the inserted entities are not
// escaped again.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A round tick spacing (1, 2 or 5 times a power of ten) giving about
// `count` intervals over `span`.
double tick_step(double span, int count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power * (1 + 1e-9)) return m * power;
    return 10 * power;
}

// Step 0.5 has a logarithm of -0.30, floored to -1, hence one decimal; steps of 1 or more give
// none. The tolerance stops a logarithm just under a whole number from adding a decimal.
int decimals_for(double step) { return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))); }

// Whether the sun stays below the horizon all day at a latitude where it
// neither rises nor sets: so when it is in the other hemisphere.  A rough
// declination is enough to tell polar night from midnight sun.
bool polar_night(double latitude, CivilDate date) {
    // Counted from 0 on January 1. Around December 22 the sum with 10 is close to a full year, so
    // the cosine is near 1 and the declination near -23.4, which makes latitude 70 dark and
    // latitude -70 light.
    const double day_of_year = double(days_from_civil(date) - days_from_civil({date.year, 1, 1}));
    const double declination = -23.44 * std::cos(2 * 3.141592653589793 / 365.25 * (day_of_year + 10));
    return latitude * declination < 0;
}

// Night as intervals of minutes from the start of the first day: the sun
// events in order, with the state before the first one the opposite of it.
std::vector<std::pair<double, double>> nights(const std::vector<Day>& days, double latitude) {
    std::vector<std::pair<double, bool>> events;  // time, true for sunrise
    for (std::size_t d = 0; d < days.size(); ++d) {
        const double offset = 1440.0 * double(d);
        // A missing sun event is stored as a negative number and is left out here.
        if (days[d].sunrise >= 0) events.push_back({offset + days[d].sunrise, true});
        if (days[d].sunset >= 0) events.push_back({offset + days[d].sunset, false});
    }
    std::sort(events.begin(), events.end());
    std::vector<std::pair<double, double>> out;
    // With no event in the whole span the sun state cannot change, so the first day's date decides
    // for all days.
    if (events.empty()) {
        if (polar_night(latitude, days.front().date)) out.push_back({0.0, 1440.0 * double(days.size())});
        return out;
    }
    // A value of -1 means daylight, anything else is the minute at which the current night began.
    // Over two days with sunrise at 360 and sunset at 1080, the nights are 0 to 360, 1080 to 1800
    // and 2520 to 2880.
    double night_from = events.front().second ? 0.0 : -1.0;
    for (const auto& [t, rise] : events) {
        if (rise && night_from >= 0) {
            out.push_back({night_from, t});
            night_from = -1;
        } else if (!rise && night_from < 0) {
            night_from = t;
        }
    }
    // A night still open after the last event runs to the end of the last day.
    if (night_from >= 0) out.push_back({night_from, 1440.0 * double(days.size())});
    return out;
}

}  // namespace

std::string plot_svg(const Station& st, const std::vector<Day>& days) {
    const double minutes = 1440.0 * double(days.size());
    float lo = days.front().heights.front(), hi = lo;
    for (const Day& d : days)
        for (float h : d.heights) lo = std::min(lo, h), hi = std::max(hi, h);
    // Room above the highs and below the lows for their labels.
    const double data_span = hi > lo ? double(hi) - lo : 1.0;
    const double step = tick_step(data_span, 6);
    // Both limits are widened to whole steps, so grid lines fall on the frame. Heights from 0.2 to
    // 2.8 with step 0.5 give -0.5 and 3.5.
    const double y_min = std::floor((lo - 0.1 * data_span) / step) * step;
    const double y_max = std::ceil((hi + 0.1 * data_span) / step) * step;
    const double y_span = y_max > y_min ? y_max - y_min : step;
    auto x_of = [&](double minute) { return left + plot_w * minute / minutes; };
    // SVG y grows downward, so the height is measured from y_max. With limits -0.5 and 3.5, height
    // 1.5 lands at 64 + 412 * 2 / 4 = 270.
    auto y_of = [&](double h) { return top + plot_h * (y_max - h) / y_span; };
    const int tick_decimals = decimals_for(step);
    const int height_decimals = tick_decimals + 1;

    std::string title = fmt::format("{} \u2014 {}", st.name, format_date(days.front().date));
    if (days.size() > 1) title += fmt::format(" to {}", format_date(days.back().date));

    std::string s;
    s += fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
        "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" font-size=\"12\">\n",
        width, height);
    s += fmt::format("<title>{}</title>\n", escaped(title));
    s += fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>\n", width, height);
    s += fmt::format("<text x=\"{}\" y=\"26\" font-size=\"17\" font-weight=\"bold\">{}</text>\n", left,
                     escaped(title));
    std::string subtitle = "Predicted tide, zone time UTC+9; night shaded from sunset to sunrise";
    if (st.is_offset() && !st.offsets.uniform()) subtitle += "; heights interpolated between high and low waters";
    s += fmt::format("<text x=\"{}\" y=\"46\" fill=\"#555555\">{}</text>\n", left, escaped(subtitle));

    s += "<g fill=\"#dfe5f2\">\n";
    for (const auto& [from, to] : nights(days, st.latitude()))
        s += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\"/>\n",
                         x_of(from), top, x_of(to) - x_of(from), plot_h);
    // Sun times at the edges of the night, on the daylight side.
    s += "</g>\n<g font-size=\"11\" fill=\"#4a5a80\">\n";
    for (std::size_t d = 0; d < days.size(); ++d) {
        // Both are empty when the event does not occur, and then no label is drawn. The labels cut
        // the seconds off instead of rounding, so 06:12:40 shows as 06:12.
        const auto rise = clock_hms(days[d].sunrise), set = clock_hms(days[d].sunset);
        if (rise)
            s += fmt::format("<text x=\"{:.1f}\" y=\"{}\">sunrise {}</text>\n",
                             x_of(1440.0 * d + days[d].sunrise) + 4, top + 14, rise->substr(0, 5));
        if (set)
            s += fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"end\">sunset {}</text>\n",
                             x_of(1440.0 * d + days[d].sunset) - 4, top + 14, set->substr(0, 5));
    }
    s += "</g>\n";

    // Hours: a grid line every three hours, labels thinned for longer plots.
    const int label_every = days.size() <= 2 ? 3 : days.size() <= 4 ? 6 : days.size() <= 8 ? 12 : 24;
    s += "<g stroke=\"#c8c8c8\" stroke-width=\"1\">\n";
    for (int hour = 0; hour <= 24 * int(days.size()); hour += 3) {
        const double x = x_of(hour * 60.0);
        const bool midnight = hour % 24 == 0;
        s += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\"{3}/>\n", x, top,
                         top + plot_h, midnight ? " stroke=\"#909090\"" : "");
    }
    // Adding step repeatedly gathers rounding error; the extra half step keeps the top line from
    // being lost. The label loop further down uses the same bounds so that each line gets its
    // number.
    for (double v = y_min; v <= y_max + step / 2; v += step)
        s += fmt::format("<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\"/>\n", left, y_of(v),
                         left + plot_w, y_of(v));
    s += "</g>\n";

    s += "<g text-anchor=\"middle\" fill=\"#333333\">\n";
    for (int hour = 0; hour <= 24 * int(days.size()); hour += label_every)
        s += fmt::format("<text x=\"{:.1f}\" y=\"{}\">{:02}:00</text>\n", x_of(hour * 60.0),
                         top + plot_h + 18, hour % 24);
    if (days.size() > 1)
        for (std::size_t d = 0; d < days.size(); ++d)
            s += fmt::format("<text x=\"{:.1f}\" y=\"{}\" font-weight=\"bold\">{}</text>\n",
                             x_of(1440.0 * (double(d) + 0.5)), top + plot_h + 38,
                             format_date(days[d].date));
    else
        s += fmt::format("<text x=\"{:.1f}\" y=\"{}\">hour (UTC+9)</text>\n", left + plot_w / 2,
                         top + plot_h + 38);
    s += "</g>\n<g text-anchor=\"end\" fill=\"#333333\">\n";
    // Values within half a step of zero print as exact zero, because a tiny negative remainder
    // would otherwise show as -0.0.
    for (double v = y_min; v <= y_max + step / 2; v += step)
        s += fmt::format("<text x=\"{}\" y=\"{:.1f}\">{:.{}f}</text>\n", left - 6, y_of(v) + 4,
                         std::fabs(v) < step / 2 ? 0.0 : v, tick_decimals);
    s += "</g>\n";
    s += fmt::format(
        "<text x=\"18\" y=\"{0:.1f}\" text-anchor=\"middle\" transform=\"rotate(-90 18 {0:.1f})\" "
        "fill=\"#333333\">height ({1})</text>\n",
        top + plot_h / 2, escaped(st.datum.empty() ? st.units : st.units + " above " + st.datum));
    s += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" "
                     "stroke=\"#606060\"/>\n",
                     left, top, plot_w, plot_h);

    // One path runs through all days, with a single move at the first minute and lines after it,
    // so the curve does not break at midnight.
    s += "<path fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"2\" stroke-linejoin=\"round\" d=\"";
    for (std::size_t d = 0; d < days.size(); ++d)
        for (int m = 0; m < EBBON_MINUTES; ++m)
            s += fmt::format("{}{:.1f},{:.1f}", d == 0 && m == 0 ? "M" : " L", x_of(1440.0 * d + m),
                             y_of(days[d].heights[m]));
    s += "\"/>\n";

    s += "<g font-size=\"11\" text-anchor=\"middle\">\n";
    for (std::size_t d = 0; d < days.size(); ++d) {
        for (const TideEvent& e : days[d].extremes) {
            const double x = x_of(1440.0 * d + e.minute), y = y_of(e.height);
            const bool high = e.kind == TideKind::high;
            // Only the text is held 34 units inside the frame; the circle stays at the true time
            // even at the very edge.
            const double label_x = std::clamp(x, left + 34, left + plot_w - 34);
            // A high is labelled above its circle and a low below it, time first and height under
            // it, which keeps the text clear of the curve.
            const double y1 = high ? y - 22 : y + 16, y2 = high ? y - 9 : y + 29;
            s += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"{}\"/>\n", x, y,
                             high ? "#c0392b" : "#1e8449");
            s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{} {}</text>\n", label_x, y1,
                             kind_name(e.kind), clock_hm(e.minute));
            s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{:.{}f} {}</text>\n", label_x, y2,
                             e.height, height_decimals, escaped(st.units));
        }
    }
    s += "</g>\n</svg>\n";
    return s;
}

void write_file_replacing(const std::string& path, std::string_view content) {
    // The temporary name extends the target path, so both are in the same directory and the rename
    // does not cross file systems. The process id keeps two running programs apart.
    const std::string temp = fmt::format("{}.tmp{}", path, getpid());
    // The error number comes in as an argument because removing the temporary file may change
    // errno before the message is built.
    auto failed = [&](const char* what, int error) {
        std::remove(temp.c_str());
        return std::runtime_error(fmt::format("{}: cannot {}: {}", path, what, std::strerror(error)));
    };
    // Mode x makes the open fail if the file already exists, so a file left by someone else is not
    // overwritten.
    std::FILE* f = std::fopen(temp.c_str(), "wbx");
    // This does not go through failed(), which would delete a temporary file that this call did
    // not create.
    if (!f) throw std::runtime_error(fmt::format("{}: cannot write: {}", path, std::strerror(errno)));
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Saved before fclose, which may set errno itself. The close runs even after a short write,
    // and its own failure counts too, since buffered data may reach the disk only then.
    const int write_error = errno;
    if (std::fclose(f) != 0 || !written) throw failed("write", written ? errno : write_error);
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw failed("replace", errno);
}

}  // namespace ebbon_cli
