// An invisible tap area of a screen.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

namespace bonko {

// Its picture is part of the background art.
struct Button {
    // Relative to (x, y), both ends inclusive.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int16_t x = 0, y = 0;
    Sprite sprite;  // moved to the button's place, never given an image

    // True (and the button disabled) when enabled and the tap lies inside.
    bool Hit(int16_t tapX, int16_t tapY);
};

}  // namespace bonko
