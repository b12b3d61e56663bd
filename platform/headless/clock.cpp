// Virtual clock of the headless backend: time moves only when a test or a sleep moves it.
#include <atomic>
#include <map>
#include <mutex>

#include "platform/clock.h"
#include "platform/headless/headless.h"

namespace bonko {
namespace {

std::atomic<uint32_t> ticks{0};
std::mutex listenersMutex;
// Built on first use, so registration does not depend on initialisation order between source
// files.
std::map<int, std::function<void(uint32_t)>>& Listeners() {
    static std::map<int, std::function<void(uint32_t)>> listeners;
    return listeners;
}

}  // namespace

uint32_t platform::TickCount() {
    return ticks.load();
}

void platform::Sleep(uint32_t ms) {
    headless::AdvanceTicks(ms);
}

void headless::SetTicks(uint32_t t) {
    // Jumps without calling the listeners, so a tied audio output plays nothing for the skipped
    // time.
    ticks.store(t);
}

void headless::AdvanceTicks(uint32_t ms) {
    std::map<int, std::function<void(uint32_t)>> copy;
    {
        std::lock_guard lock(listenersMutex);
        // Calling the copy outside the lock lets a listener register or remove listeners without
        // deadlock.
        copy = Listeners();
    }
    for (auto& [id, listener] : copy)
        listener(ms);
    // Unsigned addition wraps: 0xFFFFFFF0 plus 0x20 gives 0x10.
    ticks.fetch_add(ms);
}

void headless::SetClockListener(int id, std::function<void(uint32_t)> listener) {
    std::lock_guard lock(listenersMutex);
    if (listener)
        Listeners()[id] = std::move(listener);
    else
        Listeners().erase(id);
}

}  // namespace bonko
