// Extended precision for the program's arithmetic.
#pragma once

#include <cmath>
#include <cstdint>

// x87 extended precision (64-bit significand) where the compiler has it; CMake reports at
// configure time when it falls back to double.
#if UNDALIS_EXTENDED
using Extended = long double;
#else
using Extended = double;
#endif
inline constexpr bool kExtendedPrecision = UNDALIS_EXTENDED != 0;

// Nearest 32-bit integer, halves to the even neighbour, from the unrounded value.
inline std::int32_t ZaokraglijDoParzystej(Extended v) {
    return std::int32_t(std::lrint(v));
}
