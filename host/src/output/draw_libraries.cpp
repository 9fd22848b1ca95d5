#include "draw_libraries.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace ebbon_host {
namespace {

// A library opened for its functions, or an error naming it and its
// Debian package.
struct Loader {
    const char* soname;
    void* handle;
    Loader(const char* soname, const char* package, const char* what)
        : soname(soname), handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle) {
            const char* why = ::dlerror();
            throw std::runtime_error(std::string(what) + " needs " + soname + " (Debian " + package +
                                     "): " + (why ? why : "not found"));
        }
    }
    // A function of the library (or of those it loaded).
    template <typename F>
    void find(F& f, const char* name) const {
        f = reinterpret_cast<F>(::dlsym(handle, name));
        if (!f) throw std::runtime_error(std::string(soname) + " has no " + name);
    }
};

// A library's functions, loaded once by `fill`; a load that failed is
// tried again on the next call.
template <typename Library, typename Fill>
const Library& loaded(const char* soname, const char* package, const char* what, Fill fill) {
    static const Library library = [&] {
        Library lib;
        fill(Loader(soname, package, what), lib);
        return lib;
    }();
    return library;
}

#define EBBON_FIND(name) at.find(lib.name, #name);

}  // namespace

const CairoLibrary& cairo_library() {
    return loaded<CairoLibrary>("libcairo.so.2", "libcairo2", "drawing a PDF or PNG",
                                [](const Loader& at, CairoLibrary& lib) { EBBON_CAIRO_FUNCTIONS(EBBON_FIND) });
}

const RsvgLibrary& rsvg_library() {
    return loaded<RsvgLibrary>("librsvg-2.so.2", "librsvg2-2", "drawing a PNG",
                               [](const Loader& at, RsvgLibrary& lib) { EBBON_RSVG_FUNCTIONS(EBBON_FIND) });
}

}  // namespace ebbon_host
