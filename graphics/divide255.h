// Exact division by 255 with shifts, for the blend formulas, whose numerators never pass 255 * 255.
#pragma once

namespace bonko {

// x = floor(x / 255), exact for every x in 0 ... 65025 (= 255 * 255), the range of
// d * (255 - a) + s * a. The intermediate x + 1 + (x >> 8) stays at or below 65280, so the form
// also works in 16-bit lanes: T is an unsigned integer type or a vector of unsigned 16-bit lanes.
// Vectors go by reference: a 32-byte vector passed by value would change the calling convention
// between code built for different processors.
template <class T>
constexpr void DivideBy255InPlace(T& x) {
    x = T((x + 1 + (x >> 8)) >> 8);
}

template <class T>
constexpr T DivideBy255(T x) {
    DivideBy255InPlace(x);
    return x;
}

}  // namespace bonko
