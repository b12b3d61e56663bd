// The tick count and sleeping of the SDL2 backend.
#include <SDL.h>

#include "platform/clock.h"

namespace bonko {

uint32_t platform::TickCount() {
    return SDL_GetTicks();
}

void platform::Sleep(uint32_t ms) {
    SDL_Delay(ms);
}

}  // namespace bonko
