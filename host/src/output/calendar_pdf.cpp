// The month calendar as PDF, drawn by cairo: a page a month, the same
// columns as the text and HTML forms.

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "draw_libraries.hpp"
#include "ebbon_host/calendar.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// Cairo calls this as its write function while the PDF is made. The closure is the std::string
// handed over when the surface is created, and appending by length keeps the zero bytes that a PDF
// can hold.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Borrows the library and the drawing context and owns neither, so a Pen must not outlive the
// context. Font and colour are state of the context: each call leaves them set for whatever is
// drawn next.
struct Pen {
    const CairoLibrary& cl;
    cairo_t* cr;
    void font(double size, bool bold) {
        cl.cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                  bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cl.cairo_set_font_size(cr, size);
    }
    // Measures in the font selected last, so font() has to come first. The advance is used rather
    // than the inked width, because it counts spaces as well.
    double width(const std::string& text) {
        cairo_text_extents_t e;
        cl.cairo_text_extents(cr, text.c_str(), &e);
        return e.x_advance;
    }
    // Takes 0xRRGGBB and scales each byte to cairo's 0 to 1: 0xa93226 gives 169/255, 50/255 and
    // 38/255, about 0.66, 0.20 and 0.15.
    void colour(unsigned rgb) {
        cl.cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
    }
    void text(double x, double y, const std::string& t) {
        cl.cairo_move_to(cr, x, y);
        cl.cairo_show_text(cr, t.c_str());
    }
    // Leaves its own colour on the context, so text drawn after a rule must set its colour again.
    void rule(double x0, double x1, double y, double w, unsigned rgb) {
        colour(rgb);
        cl.cairo_set_line_width(cr, w);
        cl.cairo_move_to(cr, x0, y);
        cl.cairo_line_to(cr, x1, y);
        cl.cairo_stroke(cr);
    }
};

// One cell of a row: its words, bold or not, and colour.
struct Cell {
    std::string text;
    bool bold = false;
    unsigned colour = 0x222222;
};

}  // namespace

std::string calendar_pdf(const Calendar& cal, Paper paper) {
    // A4 unless Letter: 595.28 x 841.89 or 612 x 792 points.  The layout
    // fits the narrower width and the shorter height of the two.
    double page_w = paper == Paper::letter ? 612 : 595.28, page_h = paper == Paper::letter ? 792 : 841.89;
    // Days of more than five events (a current's slacks and maxima) on
    // pages turned sideways, so that the type stays readable.
    if (std::any_of(cal.months.begin(), cal.months.end(),
                    [](const CalendarMonth& m) { return calendar_columns(m).slots > 5; }))
        std::swap(page_w, page_h);
    // Taken after the swap above, so it follows the page as turned: 515.28 points on upright A4,
    // 712 on Letter turned sideways.
    const double margin = 40, usable_w = page_w - 2 * margin;
    const CairoLibrary& cl = cairo_library();
    std::string pdf;
    // Cairo keeps the address of pdf and writes through it until the surface is finished, so the
    // string must stay in place until then.
    cairo_surface_t* surface = cl.cairo_pdf_surface_create_for_stream(append, &pdf, page_w, page_h);
    cl.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                      (cal.what + ": " + printable(cal.title)).c_str());
    cl.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ebbon");
    cairo_t* cr = cl.cairo_create(surface);
    Pen pen{cl, cr};
    for (const CalendarMonth& m : cal.months) {
        // Worked out for each month by itself, so pages of one calendar can differ in columns and
        // type size. The page's orientation, though, is shared by them all.
        const auto [slots, moon, notes] = calendar_columns(m);
        // The rows as cells; the heading as the first.
        std::vector<std::vector<Cell>> rows;
        std::vector<Cell> head{{"Date", true}};
        // Only the first event column carries the heading; the others get an empty cell, so that
        // the heading has as many cells as each row. With 4 slots there are 7 columns, or 9 with
        // both Moon and Clock.
        for (std::size_t i = 0; i < slots; ++i) head.push_back({i == 0 ? cal.events_heading : "", true});
        head.push_back({"Sunrise", true});
        head.push_back({"Sunset", true});
        if (moon) head.push_back({"Moon", true});
        if (notes) head.push_back({"Clock", true});
        for (const CalendarRow& r : m.rows) {
            std::vector<Cell> row{{fmt::format("{} {}", r.weekday, r.date.day), true}};
            for (std::size_t i = 0; i < slots; ++i) {
                // A day with fewer events than the month's fullest is filled up with empty cells,
                // which keeps its sunrise and later columns in line.
                if (i >= r.tides.size()) {
                    row.push_back({});
                    continue;
                }
                const CalendarTime& t = r.tides[i];
                // The class decides weight and colour together: high and flood are bold, and a
                // class not named in the chain gets the last colour.
                const std::string_view cls = calendar_class(t);
                const bool bold = cls == "high" || cls == "flood";
                const unsigned colour = cls == "high"    ? 0x222222u
                                        : cls == "flood" ? 0xa93226u
                                        : cls == "slack" ? 0x6c3483u
                                                         : 0x1e6b3au;
                row.push_back({printable(calendar_cell(t)), bold, colour});
            }
            row.push_back({printable(calendar_sun_text(r.sunrise, r.sun_note)), false, 0x4a5a80});
            // The sun note goes with the sunrise; the sunset is given just a dash when there is
            // one, so the note is not passed twice.
            row.push_back({printable(calendar_sun_text(r.sunset, r.sun_note.empty() ? "" : "-")), false, 0x4a5a80});
            if (moon) row.push_back({printable(r.moon_phase.value_or(""))});
            if (notes) row.push_back({printable(r.clock_change), false, 0x8a4b00});
            rows.push_back(std::move(row));
        }
        // Column widths at 9 pt, then one size for all that fits the page.
        double size = 9;
        const double pad = 8;
        std::vector<double> widths;
        // Measures every cell at the present size and, if the sum is too wide, shrinks the type in
        // proportion and 2 percent more. A total of 600 on 515.28 takes 9 points to about 7.57.
        // The padding does not shrink with the type, so one pass may not be enough.
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Back to zero on each attempt: the maxima below would otherwise keep the widths of
            // the larger type.
            widths.assign(head.size(), 0);
            for (std::size_t k = 0; k < rows.size(); ++k)
                for (std::size_t c = 0; c < rows[k].size(); ++c) {
                    // Bold text is wider, so each cell is measured in the weight it will be drawn
                    // in.
                    pen.font(size, rows[k][c].bold);
                    widths[c] = std::max(widths[c], pen.width(rows[k][c].text) + pad);
                }
            // The heading's first tide column spans the tide columns.
            for (std::size_t c = 0; c < head.size(); ++c)
                if (c < 1 || c > slots) {
                    pen.font(size, true);
                    widths[c] = std::max(widths[c], pen.width(head[c].text) + pad);
                }
            double total = 0;
            for (double w : widths) total += w;
            if (total <= usable_w) break;
            size *= usable_w / total * 0.98;
        }
        const double line = size * 1.75;
        // y is the baseline of the next text and grows down the page, as cairo's coordinates do.
        double y = margin + 16;
        pen.colour(0x222222);
        pen.font(15, true);
        pen.text(margin, y, printable(cal.title));
        y += 18;
        pen.font(12, false);
        pen.text(margin, y, month_name(m.year, m.month));
        y += 14;
        pen.font(8.5, false);
        pen.colour(0x555555);
        pen.text(margin, y, fmt::format("Times {}; {}.", printable(cal.zone), printable(cal.heights)));
        y += 20;
        // Takes y by reference, so it draws at the current line and the caller moves on. The
        // Sunday band is filled before the words, which would otherwise be hidden; it reaches from
        // 0.68 of a line above the baseline to 0.32 below, where the rule is drawn.
        auto draw_row = [&](const std::vector<Cell>& row, bool sunday) {
            if (sunday) {
                pen.colour(0xeef1f7);
                cl.cairo_rectangle(cr, margin, y - line * 0.68, usable_w, line);
                cl.cairo_fill(cr);
            }
            double x = margin;
            for (std::size_t c = 0; c < row.size(); ++c) {
                pen.font(size, row[c].bold);
                pen.colour(row[c].colour);
                pen.text(x + 2, y, row[c].text);
                x += widths[c];
            }
        };
        draw_row(head, false);
        pen.rule(margin, margin + usable_w, y + line * 0.32, 1, 0x555555);
        y += line;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            // rows holds one entry for each of m.rows in the same order, so one index serves both.
            draw_row(rows[k], m.rows[k].weekday == "Sun");
            pen.rule(margin, margin + usable_w, y + line * 0.32, 0.4, 0xcccccc);
            y += line;
        }
        y += 8;
        pen.font(8, false);
        pen.colour(0x555555);
        pen.text(margin, y, cal.legend + ".");
        if (!cal.source.empty()) pen.text(margin, y + 11, fmt::format("{}: {}.", cal.constants, printable(cal.source)));
        // Ends this month's page; what is drawn next falls on a new one.
        cl.cairo_show_page(cr);
    }
    cl.cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so the status is read only after it, and before
    // the surface is given up. An error is thrown after both objects are released, so neither
    // leaks.
    cl.cairo_surface_finish(surface);
    const cairo_status_t status = cl.cairo_surface_status(surface);
    cl.cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(fmt::format("cannot draw the PDF: {}", cl.cairo_status_to_string(status)));
    return pdf;
}

}  // namespace ebbon_host
