// glue.cpp - what the WebAssembly module holds besides the module itself:
// the two C library routines the module calls (memcpy, memset), the blocks a
// JavaScript host fills and reads, and the choice of form for the tests and
// the benchmark.  The module's own export, ebbon, is exported as it is.
#include <stddef.h>

#include "ebbon.h"
#include "forms/forms.h"

// The blocks of one call, at fixed places in linear memory: a host writes
// date, station, amplitudes and phase lags, calls ebbon with their
// addresses, and reads the heights and the station's sunrise and sunset.
// One call at a time (a module instance runs on one thread).
struct ebbon_wasm_block {
    ebbon_date date;                       // @0
    ebbon_station station;                 // @12
    float amplitudes[EBBON_CONSTITUENTS];  // @40
    float phase_lags[EBBON_CONSTITUENTS];  // @280
    float heights[EBBON_MINUTES];          // @520
};
static_assert(offsetof(ebbon_wasm_block, station) == 12 && offsetof(ebbon_wasm_block, amplitudes) == 40 &&
              offsetof(ebbon_wasm_block, phase_lags) == 280 && offsetof(ebbon_wasm_block, heights) == 520);

namespace {
ebbon_wasm_block block;
}

extern "C" {

// memcpy and memset, for the module's byte copies of its blocks and the
// zeroed tables the compiler makes of its loops.  Built with -fno-builtin,
// so that each loop stays a loop and not a call to itself.
void *memset(void *dst, int value, size_t n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    for (size_t i = 0; i < n; ++i) {
        d[i] = static_cast<unsigned char>(value);
    }
    return dst;
}

void *memcpy(void *dst, const void *src, size_t n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    for (size_t i = 0; i < n; ++i) {
        d[i] = s[i];
    }
    return dst;
}

// The address of the call's blocks (struct ebbon_wasm_block).
__attribute__((export_name("ebbon_block"))) ebbon_wasm_block *ebbon_block() { return &block; }

// The form in use (forms/forms.h: 0 scalar, 4 simd128).
__attribute__((export_name("ebbon_form"))) int ebbon_form() { return static_cast<int>(eb::active_form()); }

// For tests and benchmarks: uses the form from now on; 0 if this module
// lacks it.
__attribute__((export_name("ebbon_force_form"))) int ebbon_force_form(int form) {
    return eb::force_form(static_cast<eb::form_id>(form)) ? 1 : 0;
}

// The name of a form, a NUL-terminated string in linear memory.
__attribute__((export_name("ebbon_form_name"))) const char *ebbon_form_name(int form) {
    return eb::form_name(static_cast<eb::form_id>(form));
}

}  // extern "C"
