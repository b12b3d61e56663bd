// Pictures of what the player sees: the last frame the headless display presented, as 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/pixel_format.h"

namespace bonko::sim {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, three bytes a pixel
};

// The portrait image of the last presented frame (the display's own width and height, read through
// its pitches), unpacked from `format`; empty when nothing was presented.
Picture LastPresented(PixelFormat format);

// PNG, or BMP when the name ends in ".bmp". False when the file cannot be written.
bool WritePicture(const std::string& path, const Picture& picture);

}  // namespace bonko::sim
