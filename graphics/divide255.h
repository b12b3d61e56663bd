// Exact division by 255 with shifts, for the blend formulas, whose numerators never pass 255 * 255.
#pragma once

namespace bonko {

// floor(x / 255) for every x in 0 ... 65025 (= 255 * 255), the range of d * (255 - a) + s * a.
// The intermediate x + 1 + (x >> 8) stays at or below 65280, so the form also works in 16-bit
// lanes: T is an unsigned integer type or a vector of unsigned 16-bit lanes.
template <class T>
constexpr T DivideBy255(T x) {
    return T((x + 1 + (x >> 8)) >> 8);
}

}  // namespace bonko
