// forms.h - the instruction-set forms of the module's cosine and of the
// daily synthesis built on it, in one table, and the one choice of form.
//
// A form is one instruction set: scalar, SSE2 (2 doubles a register),
// AVX2 (4) or AVX-512 (8) on x86, SIMD128 (2) on WebAssembly.  Every form
// gives, for every input, the bits of the scalar one (math/cosine.h says
// why).  The widest form that this build contains and that this processor
// and operating system run is chosen once, when the module is loaded;
// force_form() overrides the choice, for tests and benchmarks only, and
// never while a call runs.
//
// This layer sits above math/ and tide/: the cosine files know nothing of
// the synthesis, the synthesis files nothing of the choice.
#ifndef EBBON_FORMS_FORMS_H
#define EBBON_FORMS_FORMS_H

namespace eb {

struct tide_day;

// The forms: the scalar one, the x86 ones narrowest first, then the
// WebAssembly one (no build has both kinds).
enum form_id { form_scalar, form_sse2, form_avx2, form_avx512, form_simd128 };
constexpr int form_count = 5;

// "scalar", "sse2", "avx2", "avx512", "simd128".
const char *form_name(form_id form);

// True if this build contains the form and this processor and operating
// system can run it.  The scalar form is always available.
bool form_available(form_id form);

// The form in use: the widest available one unless forced.
form_id active_form();

// Uses the given form from now on; false (and no change) if unavailable.
bool force_form(form_id form);

// y[i] = cos_kernel(x[i]) for i < n, with the active form.
void cos_array(const double *x, double *y, int n);

// The 1440 heights of a station-day (tide/synthesis.cpp), with the active
// form.
void synthesize_heights(const tide_day &day, double mean_level, float *heights);

}  // namespace eb

#endif
