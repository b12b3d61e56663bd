// Writes the two BMP kinds the game reads: 24-bit, and 8-bit with a palette (plain or RLE8).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/artconv/image.h"
#include "tools/artconv/quantise.h"

namespace bonko::art {

// Bottom-up unless `topDown` (then the height field is negative).
std::vector<uint8_t> EncodeBmp24(const RgbImage& image, bool topDown);

// `rle` selects compression 1; run-length images are always bottom-up (the format has no
// top-down form of them).
std::vector<uint8_t> EncodeBmp8(const IndexedImage& image, bool rle, bool topDown);

// RLE8 commands for rows stored bottom-up: runs, absolute runs padded to even length, an end of
// line after every row and an end of bitmap.
std::vector<uint8_t> EncodeRle8(const IndexedImage& image);

}  // namespace bonko::art
