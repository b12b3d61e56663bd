// The four pixel formats and their exact packing: truncation when packing, low bits zero when
// unpacking (full intensity reads back as 248, 252 or 240, never 255).
#pragma once

#include <cstdint>

namespace bonko {

// 32-bit format value; other values can be stored (SetFormat keeps them) but are not formats.
enum class PixelFormat : int32_t { Rgb888 = 0, Rgb565 = 1, Rgb555 = 2, Rgb444 = 4 };

constexpr bool IsPixelFormat(PixelFormat f) {
    return f == PixelFormat::Rgb888 || f == PixelFormat::Rgb565 || f == PixelFormat::Rgb555 ||
           f == PixelFormat::Rgb444;
}

constexpr int BytesPerPixel(PixelFormat f) {
    return f == PixelFormat::Rgb888 ? 3 : 2;
}

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr uint16_t Pack565(unsigned r, unsigned g, unsigned b) {
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
constexpr uint16_t Pack555(unsigned r, unsigned g, unsigned b) {
    return uint16_t(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
}
constexpr uint16_t Pack444(unsigned r, unsigned g, unsigned b) {
    return uint16_t(((r & 0xF0) << 4) | (g & 0xF0) | (b >> 4));
}

constexpr Rgb Unpack565(uint16_t v) {
    return {uint8_t((v >> 8) & 0xF8), uint8_t((v >> 3) & 0xFC), uint8_t((v & 0x1F) << 3)};
}
constexpr Rgb Unpack555(uint16_t v) {
    return {uint8_t((v >> 7) & 0xF8), uint8_t((v >> 2) & 0xF8), uint8_t((v & 0x1F) << 3)};
}
constexpr Rgb Unpack444(uint16_t v) {
    return {uint8_t((v >> 4) & 0xF0), uint8_t(v & 0xF0), uint8_t((v & 0x0F) << 4)};
}

// Packs into any 16-bit format; 0 for Rgb888 and non-formats.
constexpr uint16_t Pack16(PixelFormat f, unsigned r, unsigned g, unsigned b) {
    switch (f) {
        case PixelFormat::Rgb565:
            return Pack565(r, g, b);
        case PixelFormat::Rgb555:
            return Pack555(r, g, b);
        case PixelFormat::Rgb444:
            return Pack444(r, g, b);
        default:
            return 0;
    }
}

constexpr Rgb Unpack16(PixelFormat f, uint16_t v) {
    switch (f) {
        case PixelFormat::Rgb565:
            return Unpack565(v);
        case PixelFormat::Rgb555:
            return Unpack555(v);
        case PixelFormat::Rgb444:
            return Unpack444(v);
        default:
            return {};
    }
}

}  // namespace bonko
