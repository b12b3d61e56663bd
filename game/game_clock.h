// The wall clock of a working day: 9 to 5 o'clock in 32 seconds, a quarter hour a second.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/screen_rect.h"
#include "graphics/sprite.h"
#include "graphics/surface.h"

namespace bonko {

struct GameClock {
    struct Step {
        bool advanced = false;
        bool quarterChanged = false;
    };

    int32_t elapsed = 0;  // clock milliseconds since 9 o'clock
    std::array<Sprite, 4> quarterImages;
    std::array<Sprite, 9> hourImages;
    int16_t x = 0, y = 0;
    int8_t hour = 0;     // 0 = 9 o'clock .. 8 = 5 o'clock
    int8_t quarter = 0;  // 0..3
    bool running = true;

    Step Advance(int32_t ms);
    // Hour face, then the minute hand over it; reports the minute hand's rectangle.
    ScreenRect Draw(Surface* target) const;
    // Back to 9 o'clock, running.
    void Reset();
};

}  // namespace bonko
