// cairo and librsvg, loaded when a PDF or PNG is first drawn rather than
// linked: linked, their few dozen libraries were loaded by every start of
// the program (about 9 ms), drawing or not.  The functions are reached
// through pointers of the headers' own types.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

namespace ebbon_host {

// clang-format off
#define EBBON_CAIRO_FUNCTIONS(X)            \
    X(cairo_create)                         \
    X(cairo_destroy)                        \
    X(cairo_fill)                           \
    X(cairo_image_surface_create)           \
    X(cairo_line_to)                        \
    X(cairo_move_to)                        \
    X(cairo_paint)                          \
    X(cairo_pdf_surface_create_for_stream)  \
    X(cairo_pdf_surface_set_metadata)       \
    X(cairo_rectangle)                      \
    X(cairo_select_font_face)               \
    X(cairo_set_font_size)                  \
    X(cairo_set_line_width)                 \
    X(cairo_set_source_rgb)                 \
    X(cairo_show_page)                      \
    X(cairo_show_text)                      \
    X(cairo_status_to_string)               \
    X(cairo_stroke)                         \
    X(cairo_surface_destroy)                \
    X(cairo_surface_finish)                 \
    X(cairo_surface_status)                 \
    X(cairo_surface_write_to_png_stream)    \
    X(cairo_text_extents)

#define EBBON_RSVG_FUNCTIONS(X)                  \
    X(rsvg_handle_new_from_data)                 \
    X(rsvg_handle_get_intrinsic_size_in_pixels)  \
    X(rsvg_handle_render_document)               \
    X(g_object_unref)                            \
    X(g_error_free)
// clang-format on

#define EBBON_DRAW_POINTER(name) decltype(&::name) name;

struct CairoLibrary {
    EBBON_CAIRO_FUNCTIONS(EBBON_DRAW_POINTER)
};
struct RsvgLibrary {
    EBBON_RSVG_FUNCTIONS(EBBON_DRAW_POINTER)
};

#undef EBBON_DRAW_POINTER

// Loaded on first use (libcairo.so.2, librsvg-2.so.2); throws
// std::runtime_error naming the library and its Debian package when it
// cannot be loaded.
const CairoLibrary& cairo_library();
const RsvgLibrary& rsvg_library();

}  // namespace ebbon_host
