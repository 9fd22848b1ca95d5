// int32_ops.h - 32-bit integer arithmetic with defined results for every input.
//
// The module takes its year, month and day from the caller unchecked.  Sums,
// differences and products of them are formed here in two's complement with
// wrap-around, as the 32-bit hardware does, instead of overflowing (which C++
// leaves undefined).  Conversions from double to int32 truncate toward zero;
// a NaN or a value outside the int32 range gives INT32_MIN, the value the x86
// conversion instructions (cvttsd2si) produce for it.
#ifndef EBBON_COMMON_INT32_OPS_H
#define EBBON_COMMON_INT32_OPS_H

#include <cstdint>

namespace eb {

inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Truncation toward zero; INT32_MIN for NaN and for |x| beyond the int32 range.
inline int32_t trunc_to_int32(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) {
        return static_cast<int32_t>(x);
    }
    return INT32_MIN;
}

}  // namespace eb

#endif
