// Deterministic palette reduction for the 8-bit pictures (median cut over the picture's colours).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/artconv/image.h"

namespace bonko::art {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;      // at most 256 entries; entry 0 is the key when there is one
    std::vector<uint8_t> indices;  // width * height, row 0 at the top
};

// Reduces `image` to at most 256 colours. The key (if any) keeps entry 0 and only key pixels use
// it; no other entry packs to the key. The same image always gives the same palette and indices.
IndexedImage Quantise(const RgbImage& image);

}  // namespace bonko::art
