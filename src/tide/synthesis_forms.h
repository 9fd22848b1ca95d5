// synthesis_forms.h - the daily synthesis in each instruction-set form of
// the cosine, one file per form: synthesis.cpp (scalar), synthesis_sse2.cpp,
// synthesis_avx2.cpp (built with -mavx2) and synthesis_avx512.cpp (built
// with -mavx512f), and on WebAssembly synthesis_simd128.cpp (built with
// -msimd128).  The x86 vector forms exist when the build defines
// EBBON_X86_FORMS, the WebAssembly one when it defines EBBON_WASM_FORMS.
// forms/forms.cpp holds the table of forms that calls them; every form
// gives the same heights, bit for bit.
#ifndef EBBON_TIDE_SYNTHESIS_FORMS_H
#define EBBON_TIDE_SYNTHESIS_FORMS_H

namespace eb {

struct tide_day;

// The 1440 heights of the station-day, mean level added, element
// 60 * hour + minute.
void synthesize_heights_scalar(const tide_day& day, double mean_level, float* heights);
void synthesize_heights_sse2(const tide_day& day, double mean_level, float* heights);
void synthesize_heights_avx2(const tide_day& day, double mean_level, float* heights);
void synthesize_heights_avx512(const tide_day& day, double mean_level, float* heights);
void synthesize_heights_simd128(const tide_day& day, double mean_level, float* heights);

}  // namespace eb

#endif
