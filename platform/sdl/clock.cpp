// The tick count and sleeping of the SDL2 backend.
#include <SDL.h>

#include <time.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/sdl/desktop.h"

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

std::atomic<bool> held{false};
std::atomic<uint32_t> heldTicks{0};

}  // namespace

uint32_t platform::TickCount() {
    return held.load(std::memory_order_acquire) ? heldTicks.load(std::memory_order_relaxed) : MonotonicMs();
}

void platform::Sleep(uint32_t ms) {
    SDL_Delay(ms);
}

void sdl::HoldTickCount(bool hold) {
    if (hold) {
        heldTicks.store(MonotonicMs(), std::memory_order_relaxed);
        held.store(true, std::memory_order_release);
    } else {
        held.store(false, std::memory_order_release);
    }
}

}  // namespace bonko
