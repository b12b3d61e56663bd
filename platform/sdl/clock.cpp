// The tick count and sleeping of the SDL2 backend.
#include <SDL.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/sdl/desktop.h"

namespace bonko {
namespace {

std::atomic<bool> held{false};
std::atomic<uint32_t> heldTicks{0};

}  // namespace

uint32_t platform::TickCount() {
    return held.load(std::memory_order_acquire) ? heldTicks.load(std::memory_order_relaxed) : SDL_GetTicks();
}

void platform::Sleep(uint32_t ms) {
    SDL_Delay(ms);
}

void sdl::HoldTickCount(bool hold) {
    if (hold) {
        heldTicks.store(SDL_GetTicks(), std::memory_order_relaxed);
        held.store(true, std::memory_order_release);
    } else {
        held.store(false, std::memory_order_release);
    }
}

}  // namespace bonko
