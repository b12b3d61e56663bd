// The converter's working image: 8-bit RGB pixels, row 0 at the top, plus the key colour they use.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/pixel_format.h"

namespace bonko::art {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // width * height, row 0 at the top
    std::optional<Rgb> key;   // the transparent colour, when the picture has one

    Rgb& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgb& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A premultiplied RGBA raster as rendered (cairo's ARGB32 words: 0xAARRGGBB).
struct RgbaRaster {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

}  // namespace bonko::art
