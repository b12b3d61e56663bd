// Controls of the SDL2 desktop backend for the game's executable and its tests: watching the
// messages the loop takes, holding the tick count still, and counting what the display did.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace bonko::sdl {

// Called by GetMessage with every message it returns, before it is dispatched; null stops it.
using MessageObserver = void (*)(const platform::Message& message, void* context);
void SetMessageObserver(MessageObserver observer, void* context);

// While held, TickCount answers the value it had when the hold began, so that a caller can know
// exactly which tick the code it runs meanwhile reads.
void HoldTickCount(bool hold);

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
