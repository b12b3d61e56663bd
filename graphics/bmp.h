// DecodeBmp: 8-bit palette images (plain or run-length coded) and 24-bit images into a Surface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"

namespace bonko {

// Decodes the BMP file in `data` into `surface`, created in `format`. False when the image is
// refused or memory runs out; the key colour is left alone.
bool DecodeBmp(Surface& surface, const uint8_t* data, size_t size, PixelFormat format);

}  // namespace bonko
