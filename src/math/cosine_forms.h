// cosine_forms.h - the entries of the vector forms, one file per form
// (form_sse2.cpp, form_avx2.cpp built with -mavx2, form_avx512.cpp built
// with -mavx512f), present when the build defines EBBON_COS_FORMS.  Each
// file instantiates the lane templates for its register width: the cosine
// of an array and the daily synthesis.
#ifndef EBBON_MATH_COSINE_FORMS_H
#define EBBON_MATH_COSINE_FORMS_H

namespace eb {

struct tide_day;

void cos_array_sse2(const double* x, double* y, int n);
void cos_array_avx2(const double* x, double* y, int n);
void cos_array_avx512(const double* x, double* y, int n);

void synthesize_heights_sse2(const tide_day& day, double mean_level, float* heights);
void synthesize_heights_avx2(const tide_day& day, double mean_level, float* heights);
void synthesize_heights_avx512(const tide_day& day, double mean_level, float* heights);

}  // namespace eb

#endif
