// The plot's SVG drawn as PNG by librsvg (with cairo), so that both forms
// are one picture: the layout is made once, in plot_svg.

#include <memory>
#include <stdexcept>
#include <string>

#include "draw_libraries.hpp"
#include "ebbon_host/plot.hpp"

namespace ebbon_host {
namespace {

// Cairo hands over the PNG in pieces, and each is added to the end of the string that svg_to_png
// passes as closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The message is built before the error is freed, because error->message belongs to it. A null
// error leaves just the given words.
[[noreturn]] void fail(const char* what, GError* error) {
    const RsvgLibrary& rl = rsvg_library();
    const std::string message = std::string(what) + (error ? std::string(": ") + error->message : std::string());
    if (error) rl.g_error_free(error);
    throw std::runtime_error(message);
}

}  // namespace

std::string svg_to_png(const std::string& svg) {
    const CairoLibrary& cl = cairo_library();
    const RsvgLibrary& rl = rsvg_library();
    GError* error = nullptr;
    // The library's unref is the deleter, so the handle is released on the throwing paths too.
    std::unique_ptr<RsvgHandle, void (*)(gpointer)> handle(
        rl.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), gsize(svg.size()), &error),
        rl.g_object_unref);
    if (!handle) fail("cannot read the SVG picture", error);
    gdouble w = 0, h = 0;
    // Sizes below 1 are refused because int(w) would cut 0.6 to a width of 0.
    if (!rl.rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w < 1 || h < 1)
        throw std::runtime_error("the SVG picture has no size in pixels");
    cairo_surface_t* surface = cl.cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(w), int(h));
    cairo_t* cr = cl.cairo_create(surface);
    // RGB24 keeps no alpha, so white is painted first; unpainted parts of the picture would
    // otherwise come out black.
    cl.cairo_set_source_rgb(cr, 1, 1, 1);
    cl.cairo_paint(cr);
    const RsvgRectangle viewport{0, 0, w, h};
    const bool drawn = rl.rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
    cl.cairo_destroy(cr);
    std::string png;
    const cairo_status_t status = drawn ? cl.cairo_surface_write_to_png_stream(surface, append, &png)
                                        : CAIRO_STATUS_SUCCESS;
    // The surface is a raw pointer, so it is destroyed before either throw below.
    cl.cairo_surface_destroy(surface);
    if (!drawn) fail("cannot draw the SVG picture", error);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cl.cairo_status_to_string(status));
    return png;
}

}  // namespace ebbon_host
