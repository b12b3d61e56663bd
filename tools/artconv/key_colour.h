// Turning coverage into the exact key colour, and keeping opaque pixels from packing to the key.
#pragma once

#include <optional>

#include "graphics/pixel_format.h"
#include "tools/artconv/image.h"

namespace bonko::art {

// True when `c` is drawn as transparent by a keyed copy in at least one of the four pixel formats.
bool PacksToKey(Rgb c, Rgb key);

// The nearest colour to `c` that packs to the key in none of the formats: one channel is moved just
// out of the key's range (ties go to red, then green, then blue). Colours already clear are returned
// unchanged.
Rgb NudgeOffKey(Rgb c, Rgb key);

// Pixels at least half covered become opaque and un-premultiplied (and are nudged off the key);
// the others become the key. Without a key the raster is flattened onto black.
RgbImage ApplyKey(const RgbaRaster& raster, std::optional<Rgb> key);

}  // namespace bonko::art
