// cosine_forms.h - the cosine of an array in each instruction-set form, one
// file per form: cosine_scalar.cpp, cosine_sse2.cpp, cosine_avx2.cpp (built
// with -mavx2) and cosine_avx512.cpp (built with -mavx512f); on
// WebAssembly cosine_simd128.cpp (built with -msimd128).  The x86 vector
// forms exist when the build defines EBBON_X86_FORMS, the WebAssembly one
// when it defines EBBON_WASM_FORMS.  forms/forms.cpp holds the table of
// forms that calls them.
#ifndef EBBON_MATH_COSINE_FORMS_H
#define EBBON_MATH_COSINE_FORMS_H

namespace eb {

// y[i] = cos_kernel(x[i]) for i < n, lanes of the form at a time.
void cos_array_scalar(const double* x, double* y, int n);
void cos_array_sse2(const double* x, double* y, int n);
void cos_array_avx2(const double* x, double* y, int n);
void cos_array_avx512(const double* x, double* y, int n);
void cos_array_simd128(const double* x, double* y, int n);

}  // namespace eb

#endif
