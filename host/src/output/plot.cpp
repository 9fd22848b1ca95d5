#include "ebbon_host/plot.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ebbon_host/report.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

constexpr double width = 1000, height = 540;
constexpr double left = 78, right = 24, top = 64, bottom = 64;
constexpr double plot_w = width - left - right, plot_h = height - top - bottom;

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

}  // namespace

std::string plot_zone_names(const std::vector<Day>& days) { return zone_names(days); }

std::string plot_svg(const Station& st, const std::vector<Day>& days) {
    // High and low waters: a mark each; each day's highest high and lowest
    // low labelled first.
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
                                   high ? "#c0392b" : "#1e8449", high, &e == top_high || &e == low_low ? 0 : 1});
        }
    }
    // The subtitle in its longest form that fits.
    const std::string interpolated = st.is_offset() && !st.offsets.uniform()
                                         ? "; heights interpolated between high and low waters"
                                         : "";
    style.subtitles = {
        fmt::format("Predicted tide, local time {}{}; night shaded from sunset to sunrise", zone_names(days),
                    interpolated),
        fmt::format("Predicted tide, local time {}{}", zone_names(days), interpolated),
        fmt::format("Local time {}{}", days.front().zone, interpolated.empty() ? "" : "; interpolated"),
    };
    style.axis = fmt::format("height ({})", st.datum.empty() ? st.units : st.units + " above " + st.datum);
    if (!st.source.empty())
        style.description = fmt::format("Tide constants: {}, licence {}{}", st.source, st.license,
                                        st.non_commercial ? " (not for commercial use)" : "");
    return plot_svg(days, style);
}

std::string plot_svg(const std::vector<Day>& days, const PlotStyle& style) {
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
        const Labels::Box b = Labels::box(x, y, words.size(), size, anchor);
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
        if (label(left, 46, subtitle, 12, "start", picture, " fill=\"#555555\"")) break;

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
    hour_marks.push_back({minutes, 0});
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
                  days.size() <= 8 ? format_date(days[k].date) : format_date(days[k].date).substr(5), 12, "middle",
                  below, " font-weight=\"bold\" fill=\"#333333\"");
    } else {
        label(left + plot_w / 2, top + plot_h + 38, fmt::format("hour, local time ({})", zone_names(days)), 12,
              "middle", below, " fill=\"#333333\"");
    }
    for (int i = 0; i <= tick_count; ++i) {
        const double v = y_min + i * step;
        label(left - 6, y_of(v) + 4, fmt::format("{:.{}f}", std::fabs(v) < step / 2 ? 0.0 : v, tick_decimals), 12,
              "end", picture, " fill=\"#333333\"");
    }
    const std::string& axis = style.axis;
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

    // The marks; labels by rank, wherever they fit, none beyond a week.
    s += "<g>\n";
    for (const PlotMark& m : style.marks)
        s += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"{}\"{}/>\n", x_of(m.minute), y_of(m.value),
                         m.hollow ? "#ffffff" : m.colour,
                         m.hollow ? fmt::format(" stroke=\"{}\" stroke-width=\"2\"", m.colour) : "");
    s += "</g>\n";
    if (days.size() <= 7) {
        std::vector<const PlotMark*> order;
        for (const PlotMark& m : style.marks) order.push_back(&m);
        std::stable_sort(order.begin(), order.end(),
                         [](const PlotMark* a, const PlotMark* b) { return a->rank < b->rank; });
        for (const PlotMark* m : order) {
            const double mx = x_of(m->minute), my = y_of(m->value);
            const std::string& line1 = m->label;
            const std::string line2 = m->unit.empty() ? ""
                                                      : fmt::format("{:.{}f} {}", m->value, height_decimals, m->unit);
            const std::size_t chars = std::max(line1.size(), line2.size());
            const int rows = line2.empty() ? 1 : 2;
            // On the side it asks for first, then the other; over the mark,
            // or moved in from the edge of the plot.
            const double half = 0.3 * 11 * double(chars) + 1;
            const double in_x = std::clamp(mx, left + half, left + plot_w - half);
            bool placed = false;
            for (const double side : {m->above ? -1.0 : 1.0, m->above ? 1.0 : -1.0})
                for (const double x : {mx, in_x}) {
                    if (placed) break;
                    const double y1 = side < 0 ? my - 22 + 13 * (2 - rows) : my + 18, y2 = y1 + 13;
                    Labels::Box b = Labels::box(x, y1, chars, 11, "middle");
                    if (rows == 2) b.y1 = Labels::box(x, y2, chars, 11, "middle").y1;
                    if (!labels.fits(b, inner)) continue;
                    labels.take(b);
                    text += fmt::format(
                        "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" text-anchor=\"middle\">{}</text>\n", x, y1,
                        escaped(line1));
                    if (rows == 2)
                        text += fmt::format(
                            "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" text-anchor=\"middle\">{}</text>\n", x,
                            y2, escaped(line2));
                    placed = true;
                }
        }
    }
    // Sun times at the edges of the night, on the daylight side, in one
    // of two rows, where they fit.
    for (std::size_t k = 0; k < days.size(); ++k)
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
    s += "<g fill=\"#333333\">\n" + text + "</g>\n</svg>\n";
    return s;
}

}  // namespace ebbon_host
