// coefficient_rows.cpp - the polynomial coefficients of the cosine kernel
// (cosine_parts.h) in rows of eight equal doubles, read by the vector
// forms.  Defined apart from the code that reads them, so that they reach
// it as memory operands.
#include "math/cosine_parts.h"

namespace eb {

#define EB_ROW(c) \
    { c, c, c, c, c, c, c, c }

alignas(64) const double coefficient_rows[coefficient_row_count][8] = {
    EB_ROW(cos_c1), EB_ROW(cos_c2), EB_ROW(cos_c3), EB_ROW(cos_c4), EB_ROW(cos_c5), EB_ROW(cos_c6),
    EB_ROW(sin_s1), EB_ROW(sin_s2), EB_ROW(sin_s3), EB_ROW(sin_s4), EB_ROW(sin_s5), EB_ROW(sin_s6),
};

#undef EB_ROW

}  // namespace eb
