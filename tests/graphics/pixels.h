// Test helpers: surfaces made from pixel values, and reading pixels back.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "graphics/surface.h"

namespace bonko::test {

inline constexpr PixelFormat kAllFormats[] = {PixelFormat::Rgb888, PixelFormat::Rgb565, PixelFormat::Rgb555,
                                              PixelFormat::Rgb444};
inline constexpr PixelFormat k16BitFormats[] = {PixelFormat::Rgb565, PixelFormat::Rgb555,
                                                PixelFormat::Rgb444};

// A pixel as one number: the 16-bit value, or blue | green << 8 | red << 16 for Rgb888.
inline uint32_t Get(const Surface& s, int x, int y) {
    const uint8_t* p = s.pixels + ptrdiff_t(y) * s.stride + x * BytesPerPixel(s.format);
    if (s.format == PixelFormat::Rgb888) return p[0] | p[1] << 8 | p[2] << 16;
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void Set(Surface& s, int x, int y, uint32_t v) {
    uint8_t* p = s.pixels + ptrdiff_t(y) * s.stride + x * BytesPerPixel(s.format);
    if (s.format == PixelFormat::Rgb888) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else {
        const uint16_t u = uint16_t(v);
        std::memcpy(p, &u, 2);
    }
}

inline std::vector<uint32_t> Row(const Surface& s, int y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < s.width; ++x)
        row.push_back(Get(s, x, y));
    return row;
}

// A one-row surface holding `values`.
inline void MakeRow(Surface& s, PixelFormat f, std::initializer_list<uint32_t> values) {
    Create(s, int32_t(values.size()), 1, f);
    int x = 0;
    for (uint32_t v : values)
        Set(s, x++, 0, v);
}

// The packed form of a colour in a format, as Get reports it.
inline uint32_t Packed(PixelFormat f, uint8_t r, uint8_t g, uint8_t b) {
    return f == PixelFormat::Rgb888 ? uint32_t(b | g << 8 | r << 16) : Pack16(f, r, g, b);
}

}  // namespace bonko::test
