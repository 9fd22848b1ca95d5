// cosine_dispatch.cpp - choice of the cosine form and the array entry.
//
// The processor is asked once (cpuid) whether it has AVX2 and AVX-512F, and
// the operating system (xgetbv, XCR0) whether it saves the YMM and ZMM
// registers on a context switch; a form is used only when both say yes.
#include "math/cosine.h"

#include <cstdint>

#include "math/cosine_forms.h"

#if defined(EBBON_COS_FORMS)
#include <cpuid.h>
#endif

namespace eb {

namespace {

constexpr unsigned path_unknown = 0xffu;

// Availability bits by cos_path, found on first use.
unsigned available_mask = path_unknown;
cos_path active = cos_path_scalar;

#if defined(EBBON_COS_FORMS)
// Extended control register 0: which register states the OS saves.
uint64_t read_xcr0() {
    uint32_t lo = 0;
    uint32_t hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}
#endif

unsigned detect() {
    unsigned mask = 1u << cos_path_scalar;
#if defined(EBBON_COS_FORMS)
    mask |= 1u << cos_path_sse2;  // part of every x86-64 and of the 32-bit baseline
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
        mask |= 1u << cos_path_avx2;
    }
    if (avx512f && zmm_state) {
        mask |= 1u << cos_path_avx512;
    }
#endif
    return mask;
}

void ensure_detected() {
    if (available_mask != path_unknown) {
        return;
    }
    available_mask = detect();
    for (int p = cos_path_count - 1; p >= 0; --p) {
        if (available_mask & (1u << p)) {
            active = static_cast<cos_path>(p);
            break;
        }
    }
}

void cos_array_scalar(const double* x, double* y, int n) {
    for (int i = 0; i < n; ++i) {
        y[i] = cos_kernel(x[i]);
    }
}

}  // namespace

const char* cos_path_name(cos_path path) {
    switch (path) {
        case cos_path_scalar: return "scalar";
        case cos_path_sse2: return "sse2";
        case cos_path_avx2: return "avx2";
        case cos_path_avx512: return "avx512";
    }
    return "unknown";
}

int cos_path_lanes(cos_path path) {
    switch (path) {
        case cos_path_scalar: return 1;
        case cos_path_sse2: return 2;
        case cos_path_avx2: return 4;
        case cos_path_avx512: return 8;
    }
    return 1;
}

bool cos_path_available(cos_path path) {
    ensure_detected();
    const int p = static_cast<int>(path);
    return p >= 0 && p < cos_path_count && (available_mask & (1u << p)) != 0;
}

cos_path cos_active_path() {
    ensure_detected();
    return active;
}

bool cos_force_path(cos_path path) {
    if (!cos_path_available(path)) {
        return false;
    }
    active = path;
    return true;
}

void cos_array(const double* x, double* y, int n) {
    switch (cos_active_path()) {
#if defined(EBBON_COS_FORMS)
        case cos_path_avx512: cos_array_avx512(x, y, n); return;
        case cos_path_avx2: cos_array_avx2(x, y, n); return;
        case cos_path_sse2: cos_array_sse2(x, y, n); return;
#endif
        default: cos_array_scalar(x, y, n); return;
    }
}

}  // namespace eb
