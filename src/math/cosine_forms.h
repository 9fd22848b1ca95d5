// cosine_forms.h - the array entries of the vector forms of the cosine
// kernel, each defined in a file compiled for that form's processor, and
// whether the build has the form at all.
#ifndef EBBON_MATH_COSINE_FORMS_H
#define EBBON_MATH_COSINE_FORMS_H

namespace eb {

extern const bool cos_sse2_built;    // cosine_sse2.cpp
extern const bool cos_avx2_built;    // cosine_avx2.cpp, -mavx2
extern const bool cos_avx512_built;  // cosine_avx512.cpp, -mavx512f

void cos_array_sse2(const double* x, double* y, int n);
void cos_array_avx2(const double* x, double* y, int n);
void cos_array_avx512(const double* x, double* y, int n);

}  // namespace eb

#endif
