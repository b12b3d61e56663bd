// Controls of the SDL2 desktop backend for its tests: counting what the display did, and forgetting
// every window.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace bonko::sdl {

struct DisplayStats {
    uint64_t frames = 0;     // EndDraw calls that ended a frame
    uint64_t uploads = 0;    // frames whose pixels went to the texture (or the window surface)
    uint64_t presents = 0;   // frames shown on the window
    uint64_t unchanged = 0;  // frames identical to the last one shown, neither uploaded nor shown
};
DisplayStats Stats();

// Forgets every window, message and timer (destroying their SDL windows) and closes the display.
void ResetWindows();

}  // namespace bonko::sdl
