// Pictures of what the player sees: the last frame the headless display presented, as 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace bonko::sim {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, three bytes a pixel
};

// The portrait image of the last presented frame (the display's own width and height, read through
// its pitches), unpacked from `format`; empty when nothing was presented.
Picture LastPresented(PixelFormat format);

// The w x h pixels of `surface` from (x, y), unpacked from its format; empty when they do not lie
// inside it.
Picture PictureOf(const Surface& surface, int x, int y, int w, int h);

// Outlines, one pixel wide, over a picture of the 240 x 320 screen: the enabled tap areas that the
// current screen's tap handling tests in magenta and, on the day screens, the nine slots in cyan
// (the rows a character may show in). For whoever draws the art.
void OutlineAreas(Picture& picture, const Game& game);

// PNG, or BMP when the name ends in ".bmp". False when the file cannot be written.
bool WritePicture(const std::string& path, const Picture& picture);

}  // namespace bonko::sim
