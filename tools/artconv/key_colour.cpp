// Key handling of the converter: coverage threshold, un-premultiplying and the nudge off the key.
#include "tools/artconv/key_colour.h"

#include <array>

namespace bonko::art {

bool PacksToKey(Rgb c, Rgb key) {
    if (c == key) return true;
    for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Rgb444})
        if (Pack16(f, c.r, c.g, c.b) == Pack16(f, key.r, key.g, key.b)) return true;
    return false;
}

Rgb NudgeOffKey(Rgb c, Rgb key) {
    if (!PacksToKey(c, key)) return c;
    // Rgb444 keeps the top four bits of each channel, and the other formats keep more, so a
    // channel outside the key's 16-value range is different from the key in every format.
    std::array<uint8_t*, 3> channel = {&c.r, &c.g, &c.b};
    const std::array<uint8_t, 3> keyChannel = {key.r, key.g, key.b};
    int best = -1, bestValue = 0, bestCost = 1 << 30;
    for (int i = 0; i < 3; ++i) {
        const int low = keyChannel[i] & 0xF0, high = keyChannel[i] | 0x0F;
        const int v = *channel[i];
        if (v < low || v > high) return c;  // cannot happen while PacksToKey holds
        if (low > 0 && v - (low - 1) < bestCost) best = i, bestValue = low - 1, bestCost = v - (low - 1);
        if (high < 255 && (high + 1) - v < bestCost)
            best = i, bestValue = high + 1, bestCost = (high + 1) - v;
    }
    *channel[size_t(best)] = uint8_t(bestValue);
    return c;
}

RgbImage ApplyKey(const RgbaRaster& raster, std::optional<Rgb> key) {
    RgbImage out;
    out.width = raster.width;
    out.height = raster.height;
    out.key = key;
    out.pixels.resize(raster.pixels.size());
    for (size_t i = 0; i < raster.pixels.size(); ++i) {
        const uint32_t p = raster.pixels[i];
        const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (!key) {
            out.pixels[i] = {uint8_t(r), uint8_t(g), uint8_t(b)};  // premultiplied = over black
            continue;
        }
        if (a < 128) {
            out.pixels[i] = *key;
            continue;
        }
        auto unpremultiply = [a](unsigned v) { return uint8_t(v >= a ? 255 : (v * 255 + a / 2) / a); };
        out.pixels[i] = NudgeOffKey({unpremultiply(r), unpremultiply(g), unpremultiply(b)}, *key);
    }
    return out;
}

}  // namespace bonko::art
