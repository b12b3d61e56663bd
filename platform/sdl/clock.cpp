// The tick count and sleeping of the SDL2 backend.
#include <SDL.h>

#include <time.h>

#include "platform/clock.h"

namespace bonko {
namespace {

// Milliseconds of the system's monotonic clock, which counts from its boot as the handheld's tick
// count does: the game seeds its random generator with it, and SDL's own count, which starts with
// SDL, would give every start nearly the same seed.
uint32_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

}  // namespace

uint32_t platform::TickCount() {
    return MonotonicMs();
}

void platform::Sleep(uint32_t ms) {
    SDL_Delay(ms);
}

}  // namespace bonko
