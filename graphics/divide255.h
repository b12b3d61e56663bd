// Exact division by 255 with a multiplication and a shift, for the blend formulas, whose
// numerators never pass 255 * 255.
#pragma once

#include <cstdint>

namespace bonko {

// floor(x / 255) = (x * 0x8081) >> 23 for every x in 0 ... 65025 (= 255 * 255), the range of
// d * (255 - a) + s * a. The multiplier exceeds 2^23 / 255 by 127 / 255, which adds less than
// 0.004 to x / 255 over that range, while the fraction of x / 255 never passes 254 / 255: the
// floor never moves to the next integer. Vectors of 16-bit lanes take the high half of the
// product (one instruction on most processors) and shift it by the remaining 7.
inline constexpr uint32_t kDivide255Multiplier = 0x8081;
inline constexpr int kDivide255Shift = 23;

constexpr uint32_t DivideBy255(uint32_t x) {
    return (x * kDivide255Multiplier) >> kDivide255Shift;
}

}  // namespace bonko
