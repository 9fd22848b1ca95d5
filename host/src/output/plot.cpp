#include "ebbon_host/plot.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "ebbon_host/report.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// Margins around the plot; the top is deeper where a sun band is drawn.
constexpr double left = 78, right = 24, bottom = 64;
constexpr double top_plain = 64, top_with_band = 92;

// Text for XML: markup characters as entities, and control characters
// (which XML 1.0 does not allow) as U+FFFD.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    out += "\uFFFD";
                else
                    out += c;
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

int decimals_for(double step) { return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))); }

// The local days one after another on one axis of minutes.
struct Timeline {
    std::vector<long> first;  // the minute of the plot where each day starts
    long total = 0;
    explicit Timeline(const std::vector<Day>& days) {
        for (const Day& d : days) {
            first.push_back(total);
            total += d.span.minutes;
        }
    }
};

// Night as intervals of plot minutes: from each sunset to the next
// sunrise; a day without events is night throughout when the sun stays
// down all day.
std::vector<std::pair<double, double>> nights(const std::vector<Day>& days, const Timeline& line) {
    std::vector<std::pair<double, double>> out;
    bool night = false;
    double from = 0;
    // The state before the first event is the one that event ends.
    for (const Day& d : days) {
        if (!d.sun.empty()) {
            night = d.sun.front().kind == SunKind::sunrise;
            break;
        }
        if (d.sun_all_day != SunAllDay::no) {
            night = d.sun_all_day == SunAllDay::down;
            break;
        }
    }
    for (std::size_t k = 0; k < days.size(); ++k) {
        const Day& d = days[k];
        const double base = double(line.first[k]);
        if (d.sun.empty()) {
            const bool down = d.sun_all_day == SunAllDay::down;
            if (down && !night) from = base;
            if (!down && night) out.push_back({from, base});
            night = down;
            continue;
        }
        for (const SunEvent& e : d.sun) {
            const double t = base + double(d.seconds_into(e)) / 60.0;
            if (e.kind == SunKind::sunrise && night) {
                out.push_back({from, t});
                night = false;
            } else if (e.kind == SunKind::sunset && !night) {
                from = t;
                night = true;
            }
        }
    }
    if (night) out.push_back({from, double(line.total)});
    return out;
}

// Text boxes placed so far: a label is kept only where it overlaps none
// and stays inside its area.
class Labels {
public:
    struct Box {
        double x0, y0, x1, y1;
    };
    // The box of one line of text at baseline y, for an anchor of start,
    // middle or end.  Glyphs of sans-serif average at most 0.6 em.
    static Box box(double x, double y, std::size_t chars, double size, std::string_view anchor) {
        const double w = 0.6 * size * double(chars);
        const double x0 = anchor == "start" ? x : anchor == "end" ? x - w : x - w / 2;
        return {x0, y - 0.8 * size, x0 + w, y + 0.25 * size};
    }
    static bool inside(const Box& b, const Box& area) {
        return b.x0 >= area.x0 && b.x1 <= area.x1 && b.y0 >= area.y0 && b.y1 <= area.y1;
    }
    bool fits(const Box& b, const Box& area) const {
        if (!inside(b, area)) return false;
        for (const Box& o : placed_)
            if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
        return true;
    }
    void take(const Box& b) { placed_.push_back(b); }

private:
    std::vector<Box> placed_;
};

std::string zone_names(const std::vector<Day>& days) {
    std::string abbreviations;
    for (const Day& d : days)
        for (const ZoneSpan& z : d.span.spans)
            if (abbreviations.find(z.abbreviation) == std::string::npos && z.abbreviation != d.zone)
                abbreviations += (abbreviations.empty() ? "" : ", ") + z.abbreviation;
    const std::string& zone = days.front().zone;
    return abbreviations.empty() ? zone : fmt::format("{} ({})", zone, abbreviations);
}

// What the shading shows, for the subtitle: night between sunset and
// sunrise, and what it is on days the sun neither sets nor rises.
std::string shading_words(const std::vector<Day>& days) {
    bool events = false, up = false, down = false;
    for (const Day& d : days) {
        events = events || !d.sun.empty();
        up = up || (d.sun.empty() && d.sun_all_day == SunAllDay::up);
        down = down || (d.sun.empty() && d.sun_all_day == SunAllDay::down);
    }
    if (!events && up && !down) return "midnight sun: the sun does not set, nothing shaded";
    if (!events && down && !up) return "polar night: the sun does not rise, shaded throughout";
    std::string words = "night shaded from sunset to sunrise";
    if (up) words += "; midnight sun unshaded";
    if (down) words += "; polar night shaded throughout";
    return words;
}

}  // namespace

std::string plot_zone_names(const std::vector<Day>& days) { return zone_names(days); }

std::string plot_svg(const Station& st, const std::vector<Day>& days, PlotSize size) {
    // High and low waters: a mark each; each day's highest high and lowest
    // low labelled first (and alone beyond a week, by their time).
    PlotStyle style;
    style.name = st.name;
    const Timeline line(days);
    for (std::size_t k = 0; k < days.size(); ++k) {
        const Day& d = days[k];
        const TideEvent *top_high = nullptr, *low_low = nullptr;
        for (const TideEvent& e : d.extremes) {
            if (e.kind == TideKind::high && (!top_high || e.height > top_high->height)) top_high = &e;
            if (e.kind == TideKind::low && (!low_low || e.height < low_low->height)) low_low = &e;
        }
        for (const TideEvent& e : d.extremes) {
            const bool high = e.kind == TideKind::high;
            style.marks.push_back({double(line.first[k] + e.minute), e.height,
                                   fmt::format("{} {}", kind_name(e.kind), day_clock_hm(d, e.minute)), st.units,
                                   high ? "#c0392b" : "#1e8449", high, &e == top_high || &e == low_low ? 0 : 1, false,
                                   day_clock_hm(d, e.minute)});
        }
    }
    // The subtitle in its longest form that fits.
    const std::string interpolated = st.is_offset() && !st.offsets.uniform()
                                         ? "; heights interpolated between high and low waters"
                                         : "";
    const std::string shading = shading_words(days);
    // Where the sun neither sets nor rises on some day, what the shading
    // is stays in before the longer words of the zone.
    const bool polar = shading != "night shaded from sunset to sunrise";
    style.subtitles = {fmt::format("Predicted tide, local time {}{}; {}", zone_names(days), interpolated, shading)};
    if (polar)
        style.subtitles.push_back(fmt::format("Local time {}{}; {}", days.front().zone,
                                              interpolated.empty() ? "" : "; interpolated", shading));
    style.subtitles.push_back(fmt::format("Predicted tide, local time {}{}", zone_names(days), interpolated));
    style.subtitles.push_back(
        fmt::format("Local time {}{}", days.front().zone, interpolated.empty() ? "" : "; interpolated"));
    style.axis = fmt::format("height ({})", st.datum.empty() ? st.units : st.units + " above " + st.datum);
    style.short_axis = fmt::format("height ({})", st.units);
    if (!st.source.empty())
        style.description = fmt::format("Tide constants: {}, licence {}{}", st.source, st.license,
                                        st.non_commercial ? " (not for commercial use)" : "");
    return plot_svg(days, style, size);
}

std::string plot_svg(const std::vector<Day>& days, const PlotStyle& style, PlotSize size) {
    const double width = size.width, height = size.height;
    // Beyond a week: a band of each day's sunrise and sunset above the plot.
    const bool sun_band = days.size() > 7;
    const double top = sun_band ? top_with_band : top_plain;
    const double plot_w = width - left - right, plot_h = height - top - bottom;
    const Timeline line(days);
    const double minutes = double(line.total);
    float lo = days.front().heights.front(), hi = lo;
    for (const Day& d : days)
        for (float h : d.heights) lo = std::min(lo, h), hi = std::max(hi, h);
    if (style.zero_line) lo = std::min(lo, 0.0f), hi = std::max(hi, 0.0f);
    // Room above the highs and below the lows for their labels.
    const double data_span = hi > lo ? double(hi) - lo : 1.0;
    const double step = tick_step(data_span, 6);
    const double y_min = std::floor((lo - 0.1 * data_span) / step) * step;
    const double y_max = std::ceil((hi + 0.1 * data_span) / step) * step;
    const double y_span = y_max > y_min ? y_max - y_min : step;
    auto x_of = [&](double minute) { return left + plot_w * minute / minutes; };
    auto y_of = [&](double h) { return top + plot_h * (y_max - h) / y_span; };
    const int tick_decimals = decimals_for(step);
    const int height_decimals = tick_decimals + 1;
    const Labels::Box picture{0, 0, width, height}, inner{left, top, left + plot_w, top + plot_h};
    Labels labels;
    std::string text;  // every label, written after the shapes
    auto label = [&](double x, double y, const std::string& words, double size, std::string_view anchor,
                     const Labels::Box& area, const std::string& attributes) {
        // Bold glyphs are wider: their box as of a larger size.
        const bool bold = attributes.find("bold") != std::string::npos;
        const Labels::Box b = Labels::box(x, y, words.size(), bold ? 1.15 * size : size, anchor);
        if (!labels.fits(b, area)) return false;
        labels.take(b);
        text += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{}\" text-anchor=\"{}\"{}>{}</text>\n", x, y,
                            size, anchor, attributes, escaped(words));
        return true;
    };

    std::string title = fmt::format("{} \u2014 {}", style.name, format_date(days.front().date));
    if (days.size() > 1) title += fmt::format(" to {}", format_date(days.back().date));
    // A title too long for the picture loses the end of the name.
    const std::size_t title_fit = std::size_t((width - left - right) / (0.6 * 17));
    std::size_t title_chars = 0;
    for (unsigned char c : title) title_chars += (c & 0xC0) != 0x80;
    if (title_chars > title_fit) {
        std::string cut;
        std::size_t n = 0;
        for (unsigned char c : title) {
            if ((c & 0xC0) != 0x80 && ++n > title_fit - 1) break;
            cut += char(c);
        }
        title = cut + "\u2026";
        title_chars = title_fit;
    }
    std::string s;
    s += fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
        "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" font-size=\"12\">\n",
        width, height);
    s += fmt::format("<title>{}</title>\n", escaped(title));
    // The source and licence of the station's constants.
    if (!style.description.empty()) s += fmt::format("<desc>{}</desc>\n", escaped(style.description));
    s += fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>\n", width, height);
    labels.take(Labels::box(left, 26, title_chars, 17, "start"));
    text += fmt::format("<text x=\"{}\" y=\"26\" font-size=\"17\" font-weight=\"bold\">{}</text>\n", left,
                        escaped(title));
    for (const std::string& subtitle : style.subtitles)
        if (!subtitle.empty() && label(left, 46, subtitle, 12, "start", picture, " fill=\"#555555\"")) break;

    s += "<g fill=\"#dfe5f2\">\n";
    for (const auto& [from, to] : nights(days, line))
        s += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\"/>\n", x_of(from), top,
                         x_of(to) - x_of(from), plot_h);
    s += "</g>\n";

    // Hours: a grid line at every third hour of the local clock (at
    // midnights only beyond eight days), a darker one at midnight, labels
    // thinned for longer plots.
    const int label_every = days.size() <= 2 ? 3 : days.size() <= 4 ? 6 : days.size() <= 8 ? 12 : 0;
    s += "<g stroke=\"#c8c8c8\" stroke-width=\"1\">\n";
    const int grid_every = days.size() <= 8 ? 180 : 1440;  // clock minutes
    std::vector<std::pair<double, int>> hour_marks;        // plot minute, clock minute
    for (std::size_t k = 0; k < days.size(); ++k)
        for (int m = 0; m < days[k].span.minutes; ++m) {
            const int clock = days[k].span.clock(m);
            if (clock % grid_every == 0) hour_marks.push_back({double(line.first[k] + m), clock});
        }
    // The right edge: the clock where the last day ends (midnight, unless
    // the day was cut short).
    hour_marks.push_back({minutes, (days.back().span.clock(days.back().span.minutes - 1) + 1) % 1440});
    for (const auto& [at, clock] : hour_marks)
        s += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\"{3}/>\n", x_of(at), top,
                         top + plot_h, clock == 0 ? " stroke=\"#909090\"" : "");
    // Ticks by index, never by accumulation: a step too small to change a
    // huge value would never end.  At most 100 of them.
    const double ticks = std::floor((y_max - y_min) / step + 0.5);
    const int tick_count = std::isfinite(ticks) ? int(std::clamp(ticks, 0.0, 100.0)) : 0;
    for (int i = 0; i <= tick_count; ++i) {
        const double v = y_min + i * step;
        s += fmt::format("<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\"/>\n", left, y_of(v), left + plot_w,
                         y_of(v));
    }
    s += "</g>\n";
    const Labels::Box below{0, top + plot_h, width, height};
    if (label_every > 0)
        for (const auto& [at, clock] : hour_marks)
            if (clock % (label_every * 60) == 0)
                label(x_of(at), top + plot_h + 18, fmt::format("{:02}:00", clock / 60), 12, "middle", below,
                      " fill=\"#333333\"");
    if (days.size() > 1) {
        for (std::size_t k = 0; k < days.size(); ++k)
            label(x_of(double(line.first[k]) + days[k].span.minutes / 2.0), top + plot_h + 38,
                  // The year too where a day is wide enough for it in bold type.
                  days.size() <= 8 && plot_w / double(days.size()) >= 100 ? format_date(days[k].date)
                                                                          : format_date(days[k].date).substr(5),
                  12, "middle", below, " font-weight=\"bold\" fill=\"#333333\"");
    } else {
        label(left + plot_w / 2, top + plot_h + 38, fmt::format("hour, local time ({})", zone_names(days)), 12,
              "middle", below, " fill=\"#333333\"");
    }
    for (int i = 0; i <= tick_count; ++i) {
        const double v = y_min + i * step;
        label(left - 6, y_of(v) + 4, fmt::format("{:.{}f}", std::fabs(v) < step / 2 ? 0.0 : v, tick_decimals), 12,
              "end", picture, " fill=\"#333333\"");
    }
    // Without the datum where the whole does not fit the plot's height.
    const std::string& axis = 0.6 * 12 * double(style.axis.size()) > plot_h && !style.short_axis.empty()
                                  ? style.short_axis
                                  : style.axis;
    // The height axis is written upright along the left edge.
    labels.take({18 - 0.8 * 12, top + plot_h / 2 - 0.3 * 12 * double(axis.size()), 18 + 0.25 * 12,
                 top + plot_h / 2 + 0.3 * 12 * double(axis.size())});
    text += fmt::format(
        "<text x=\"18\" y=\"{0:.1f}\" font-size=\"12\" text-anchor=\"middle\" "
        "transform=\"rotate(-90 18 {0:.1f})\" fill=\"#333333\">{1}</text>\n",
        top + plot_h / 2, escaped(axis));
    s += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#606060\"/>\n", left,
                     top, plot_w, plot_h);
    if (style.zero_line)
        s += fmt::format(
            "<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#404040\" stroke-width=\"1.5\"/>\n", left,
            y_of(0), left + plot_w, y_of(0));

    s += "<path fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"2\" stroke-linejoin=\"round\" d=\"";
    bool first_point = true;
    for (std::size_t k = 0; k < days.size(); ++k)
        for (int m = 0; m < days[k].span.minutes; ++m) {
            s += fmt::format("{}{:.1f},{:.1f}", first_point ? "M" : " L", x_of(double(line.first[k] + m)),
                             y_of(days[k].heights[std::size_t(m)]));
            first_point = false;
        }
    s += "\"/>\n";

    // The marks; labels by rank, wherever they fit.
    s += "<g>\n";
    for (const PlotMark& m : style.marks)
        s += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"{}\"{}/>\n", x_of(m.minute), y_of(m.value),
                         m.hollow ? "#ffffff" : m.colour,
                         m.hollow ? fmt::format(" stroke=\"{}\" stroke-width=\"2\"", m.colour) : "");
    s += "</g>\n";
    {
        // Beyond a week, each day's highest high and lowest low only, in
        // smaller type, the height without its units (they are on the axis).
        const bool long_plot = days.size() > 7;
        const double fs = !long_plot ? 11 : days.size() <= 14 ? 10 : 9;
        std::vector<const PlotMark*> order;
        for (const PlotMark& m : style.marks)
            if (!long_plot || m.rank == 0) order.push_back(&m);
        std::stable_sort(order.begin(), order.end(),
                         [](const PlotMark* a, const PlotMark* b) { return a->rank < b->rank; });
        for (const PlotMark* m : order) {
            const bool high = m->above;
            const double mx = x_of(m->minute), my = y_of(m->value);
            std::string line2;
            if (!m->unit.empty()) {
                line2 = fmt::format("{:.{}f}", m->value, height_decimals);
                if (line2.find_first_not_of("-0.") == std::string::npos && line2.front() == '-') line2.erase(0, 1);
                if (!long_plot) line2 += " " + m->unit;
            }
            const int rows = line2.empty() ? 1 : 2;
            const std::string& line1_shown = long_plot && !m->short_label.empty() ? m->short_label : m->label;
            const std::size_t chars = std::max(line1_shown.size(), line2.size());
            // Above a high and below a low first, then the other side; over
            // the mark, or moved in from the edge of the plot.
            const double half = 0.3 * fs * double(chars) + 1;
            const double in_x = std::clamp(mx, left + half, left + plot_w - half);
            bool placed = false;
            // Beyond a week only above a high and below a low: the other side
            // lies over the curve of the neighbouring days.
            const int sides = long_plot ? 1 : 2;
            const double side_of[] = {high ? -1.0 : 1.0, high ? 1.0 : -1.0};
            for (const double side : std::span(side_of, std::size_t(sides)))
                for (const double x : {mx, in_x}) {
                    if (placed) break;
                    const double y1 = side < 0 ? my - 2 * fs + (fs + 2) * (2 - rows) : my + fs + 7, y2 = y1 + fs + 2;
                    Labels::Box b = Labels::box(x, y1, chars, fs, "middle");
                    if (rows == 2) b.y1 = Labels::box(x, y2, chars, fs, "middle").y1;
                    if (!labels.fits(b, inner)) continue;
                    labels.take(b);
                    text += fmt::format(
                        "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{}\" text-anchor=\"middle\">{}</text>\n", x, y1,
                        fs, escaped(line1_shown));
                    if (rows == 2)
                        text += fmt::format(
                            "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{}\" text-anchor=\"middle\">{}</text>\n", x,
                            y2, fs, escaped(line2));
                    placed = true;
                }
        }
    }
    // Sun times at the edges of the night, on the daylight side, in one
    // of two rows, where they fit; beyond a week, in the band above.
    if (sun_band) {
        const double band_top = top - 34, band_bottom = top - 4;
        s += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{:.1f}\" height=\"{}\" fill=\"#f7f3e3\"/>\n", left, band_top,
                         plot_w, band_bottom - band_top);
        const Labels::Box band{left, band_top, left + plot_w, band_bottom};
        const double rise_y = band_top + 12.5, set_y = band_top + 26;
        label(left - 6, rise_y, "sunrise", 9, "end", picture, " fill=\"#4a5a80\"");
        label(left - 6, set_y, "sunset", 9, "end", picture, " fill=\"#4a5a80\"");
        for (std::size_t k = 0; k < days.size(); ++k) {
            const Day& d = days[k];
            const double mid = x_of(double(line.first[k]) + d.span.minutes / 2.0);
            if (k > 0)
                s += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\" stroke=\"#e0d8b8\"/>\n",
                                 x_of(double(line.first[k])), band_top, band_bottom);
            const auto rise = d.first(SunKind::sunrise), set = d.first(SunKind::sunset);
            if (d.sun.empty() && d.sun_all_day != SunAllDay::no) {
                label(mid, (rise_y + set_y) / 2, d.sun_all_day == SunAllDay::up ? "up" : "down", 9, "middle", band,
                      " fill=\"#4a5a80\"");
                continue;
            }
            if (rise)
                label(mid, rise_y, day_clock_hms(d, rise->at).substr(0, 5), 9, "middle", band, " fill=\"#4a5a80\"");
            if (set) label(mid, set_y, day_clock_hms(d, set->at).substr(0, 5), 9, "middle", band, " fill=\"#4a5a80\"");
        }
    }
    for (std::size_t k = 0; k < days.size() && !sun_band; ++k)
        for (const SunEvent& e : days[k].sun) {
            const double x = x_of(double(line.first[k]) + double(days[k].seconds_into(e)) / 60.0);
            const std::string words = fmt::format("{} {}", kind_name(e.kind),
                                                  day_clock_hms(days[k], e.at).substr(0, 5));
            const bool rise = e.kind == SunKind::sunrise;
            for (const double y : {top + 14.0, top + 28.0}) {
                if (label(rise ? x + 4 : x - 4, y, words, 11, rise ? "start" : "end", inner, " fill=\"#4a5a80\""))
                    break;
                if (label(rise ? x - 4 : x + 4, y, words, 11, rise ? "end" : "start", inner, " fill=\"#4a5a80\""))
                    break;
            }
        }
    // The moon's principal phases: a small disc at the instant along the
    // foot of the plot, lit as seen from the north, with its name and time
    // where they fit; on plots of one or two days moonrise and moonset too.
    std::string moon_marks;
    for (std::size_t k = 0; k < days.size(); ++k)
        for (const MoonEvent& e : days[k].moon.events) {
            const double x = x_of(double(line.first[k]) + double(e.at - days[k].span.start * 60) / 60.0);
            const std::string time = day_clock_hms(days[k], e.at).substr(0, 5);
            if (e.kind == MoonKind::moonrise || e.kind == MoonKind::moonset) {
                if (days.size() > 2) continue;
                const std::string words = fmt::format("{} {}", moon_kind_text(e.kind), time);
                // Over a tick at the foot, centred or beside it, in one of
                // two rows, else in the phases' row beside it.
                auto place = [&]() {
                    for (const double y : {top + plot_h - 22, top + plot_h - 36})
                        for (const auto& [dx, anchor] : {std::pair{0.0, "middle"}, {3.0, "start"}, {-3.0, "end"}})
                            if (label(x + dx, y, words, 10, anchor, inner, " fill=\"#7a6f45\"")) return true;
                    for (const auto& [dx, anchor] : {std::pair{4.0, "start"}, {-4.0, "end"}})
                        if (label(x + dx, top + plot_h - 8, words, 10, anchor, inner, " fill=\"#7a6f45\"")) return true;
                    return false;
                };
                if (place())
                    moon_marks += fmt::format(
                        "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"#7a6f45\"/>\n", x,
                        top + plot_h - 6, top + plot_h);
                continue;
            }
            const std::string words = fmt::format("{} {}", moon_phase_words(moon_phase_of(e.kind)), time);
            // The disc and the words beside it as one box: right of the
            // disc first, then left, in the lower row, then the upper.
            constexpr double r = 5;
            auto place = [&](double y, double side) {
                Labels::Box b = Labels::box(x + side * (r + 3), y, words.size(), 11, side > 0 ? "start" : "end");
                (side > 0 ? b.x0 : b.x1) = x - side * (r + 1);
                if (!labels.fits(b, inner)) return false;
                labels.take(b);
                text += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" text-anchor=\"{}\">{}</text>\n",
                                    x + side * (r + 3), y, side > 0 ? "start" : "end", escaped(words));
                const double cy = y - 4;
                const char* lit = "#fbf6d9";
                const char* dark = "#4d4d4d";
                moon_marks += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{}\" fill=\"{}\" stroke=\"{}\"/>\n",
                                          x, cy, r, e.kind == MoonKind::new_moon ? dark : lit, dark);
                if (e.kind == MoonKind::first_quarter || e.kind == MoonKind::last_quarter)
                    // The dark half: the left before full moon, the right after.
                    moon_marks += fmt::format(
                        "<path d=\"M{0:.1f},{1:.1f} A{2},{2} 0 0 {3} {0:.1f},{4:.1f} Z\" fill=\"{5}\"/>\n", x, cy - r,
                        r, e.kind == MoonKind::first_quarter ? 0 : 1, cy + r, dark);
                return true;
            };
            for (const double y : {top + plot_h - 8, top + plot_h - 22})
                if (place(y, 1) || place(y, -1)) break;
        }
    s += "<g>\n" + moon_marks + "</g>\n";
    s += "<g fill=\"#333333\">\n" + text + "</g>\n</svg>\n";
    return s;
}

}  // namespace ebbon_host
