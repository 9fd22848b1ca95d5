#include "draw_libraries.hpp"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace ebbon_host {
namespace {

void* open_library(const char* soname, const char* package, const char* what) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        throw std::runtime_error(std::string(what) + " needs " + soname + " (Debian " + package +
                                 "): " + (why ? why : "not found"));
    }
    return handle;
}

// A function of the library (or of those it loaded).
template <typename F>
void find(void* handle, F& f, const char* name, const char* soname) {
    f = reinterpret_cast<F>(::dlsym(handle, name));
    if (!f) throw std::runtime_error(std::string(soname) + " has no " + name);
}

}  // namespace

const CairoLibrary& cairo_library() {
    static std::once_flag once;
    static CairoLibrary lib;
    std::call_once(once, [] {
        void* handle = open_library("libcairo.so.2", "libcairo2", "drawing a PDF or PNG");
#define EBBON_FIND(name) find(handle, lib.name, #name, "libcairo.so.2");
        EBBON_CAIRO_FUNCTIONS(EBBON_FIND)
#undef EBBON_FIND
    });
    return lib;
}

const RsvgLibrary& rsvg_library() {
    static std::once_flag once;
    static RsvgLibrary lib;
    std::call_once(once, [] {
        void* handle = open_library("librsvg-2.so.2", "librsvg2-2", "drawing a PNG");
#define EBBON_FIND(name) find(handle, lib.name, #name, "librsvg-2.so.2");
        EBBON_RSVG_FUNCTIONS(EBBON_FIND)
#undef EBBON_FIND
    });
    return lib;
}

}  // namespace ebbon_host
