// forms.cpp - the table of forms and the choice among them.
//
// The processor is asked once (cpuid) whether it has AVX2 and AVX-512F, and
// the operating system (xgetbv, XCR0) whether it saves the YMM and ZMM
// registers on a context switch; a form is available only when both say
// yes.  The choice is made while the module is loaded, before any call.
// On WebAssembly the SIMD128 form is in a build that defines
// EBBON_WASM_FORMS; an engine that lacks the instructions refuses the whole
// module when it compiles it, so a module that runs has them.
#include "forms/forms.h"

#include <cstdint>

#include "math/cosine_forms.h"
#include "tide/synthesis_forms.h"

#if defined(EBBON_X86_FORMS)
#include <cpuid.h>
#endif

namespace eb {

namespace {

// One row per form, in form_id order.
struct form_entry {
    const char *name;
    void (*cos_array)(const double *x, double *y, int n);
    void (*synthesize_heights)(const tide_day &day, double mean_level, float *heights);
};

// A vector form's two entries, or none in a build without that kind of
// vector forms.
#define EB_VECTOR_FORM(f) cos_array_##f, synthesize_heights_##f
#define EB_NO_FORM(f) nullptr, nullptr
#if defined(EBBON_X86_FORMS)
#define EB_X86_FORM EB_VECTOR_FORM
#else
#define EB_X86_FORM EB_NO_FORM
#endif
#if defined(EBBON_WASM_FORMS)
#define EB_WASM_FORM EB_VECTOR_FORM
#else
#define EB_WASM_FORM EB_NO_FORM
#endif

constexpr form_entry forms[form_count] = {
    {"scalar", cos_array_scalar, synthesize_heights_scalar},
    {"sse2", EB_X86_FORM(sse2)},
    {"avx2", EB_X86_FORM(avx2)},
    {"avx512", EB_X86_FORM(avx512)},
    {"simd128", EB_WASM_FORM(simd128)},
};

#undef EB_VECTOR_FORM
#undef EB_NO_FORM
#undef EB_X86_FORM
#undef EB_WASM_FORM

#if defined(EBBON_X86_FORMS)
// Extended control register 0: which register states the OS saves.
uint64_t read_xcr0() {
    uint32_t lo = 0;
    uint32_t hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}
#endif

// Bit f set for each available form f.
unsigned available_forms() {
    unsigned mask = 1u << form_scalar;
#if defined(EBBON_X86_FORMS) && !defined(EBBON_PLATFORM_COS)
    mask |= 1u << form_sse2;  // part of every x86-64 and of the 32-bit baseline
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return mask;
    }
    const bool osxsave = (ecx >> 27) & 1u;
    const bool avx = (ecx >> 28) & 1u;
    if (!osxsave || !avx || __get_cpuid_max(0, nullptr) < 7) {
        return mask;
    }
    const uint64_t xcr0 = read_xcr0();
    const bool ymm_state = (xcr0 & 0x6u) == 0x6u;    // SSE and AVX state
    const bool zmm_state = (xcr0 & 0xe6u) == 0xe6u;  // plus opmask, ZMM0-15 high, ZMM16-31
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool avx2 = (ebx >> 5) & 1u;
    const bool avx512f = (ebx >> 16) & 1u;
    if (avx2 && ymm_state) {
        mask |= 1u << form_avx2;
    }
    if (avx512f && zmm_state) {
        mask |= 1u << form_avx512;
    }
#endif
#if defined(EBBON_WASM_FORMS) && !defined(EBBON_PLATFORM_COS)
    mask |= 1u << form_simd128;
#endif
    return mask;
}

form_id widest_available() {
    const unsigned mask = available_forms();
    for (int f = form_count - 1; f > 0; --f) {
        if (mask & (1u << f)) {
            return static_cast<form_id>(f);
        }
    }
    return form_scalar;
}

// The dispatch choice: the module's one mutable variable.  Constant-
// initialised to the scalar form, which gives the same bits as every other,
// then set to the widest available form while the module is loaded.
const form_entry *active = &forms[form_scalar];
[[maybe_unused]] const bool chosen_at_load = (active = &forms[widest_available()], true);

}  // namespace

const char *form_name(form_id form) {
    const int f = static_cast<int>(form);
    return f >= 0 && f < form_count ? forms[f].name : "unknown";
}

bool form_available(form_id form) {
    const int f = static_cast<int>(form);
    return f >= 0 && f < form_count && (available_forms() & (1u << f)) != 0;
}

form_id active_form() { return static_cast<form_id>(active - forms); }

bool force_form(form_id form) {
    if (!form_available(form)) {
        return false;
    }
    active = &forms[form];
    return true;
}

void cos_array(const double *x, double *y, int n) { active->cos_array(x, y, n); }

void synthesize_heights(const tide_day &day, double mean_level, float *heights) {
    active->synthesize_heights(day, mean_level, heights);
}

}  // namespace eb
