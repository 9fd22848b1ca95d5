// exact_double.h - constants of the math kernels, each written in decimal
// (the shortest form that converts back to the same double) and checked at
// compile time against its bit pattern.
#ifndef EBBON_MATH_EXACT_DOUBLE_H
#define EBBON_MATH_EXACT_DOUBLE_H

#include <bit>
#include <cstdint>

#define EB_EXACT_DOUBLE(name, value, pattern) \
    constexpr double name = value;            \
    static_assert(std::bit_cast<uint64_t>(name) == pattern##ULL, #name)

#endif
