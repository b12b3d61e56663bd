// The wave-out rule tests on the SDL2 backend: its disk driver, which plays in real time into
// /dev/null.
#include <SDL.h>

#include <cstdlib>

#include "platform/sdl/sdl.h"
#include "tests/platform/backend_driver.h"

namespace bonko {

void test::UseTestBackend() {
    sdl::CloseAudio();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
}

// Real time: the disk driver plays at the pace of a sound card.
bool test::PlayUntil(const std::function<bool()>& done, uint32_t maxMs) {
    const uint32_t until = SDL_GetTicks() + maxMs + 500;
    while (!done()) {
        if (int32_t(SDL_GetTicks() - until) >= 0) return false;
        SDL_Delay(5);
    }
    return true;
}

}  // namespace bonko
