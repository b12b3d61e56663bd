// The tick count and sleeping in a page: milliseconds of the page's clock from the wall clock's
// value at load (so that each visit seeds the game differently), and sleeps that hand the page
// back to the browser until they are over.
#include <cmath>

#include "platform/clock.h"
#include "platform/web/internal.h"
#include "platform/web/web.h"

namespace bonko {
namespace {

uint32_t skipped = 0;  // ms the clock was moved on while the page closed

uint32_t PageTicks() {
    return uint32_t(uint64_t(std::fmod(bonko_web_now(), 4294967296.0))) + skipped;
}

}  // namespace

uint32_t platform::TickCount() {
    return PageTicks();
}

void platform::Sleep(uint32_t ms) {
    if (web::Closing()) {
        web::SkipTime(ms);
        return;
    }
    const uint32_t start = PageTicks();
    for (;;) {
        const uint32_t gone = PageTicks() - start;
        if (gone >= ms) return;
        // Input that arrives meanwhile wakes the wait; it goes on for the rest.
        bonko_web_wait(0, int(ms - gone));
        if (web::Closing()) return;
    }
}

void web::SkipTime(uint32_t ms) {
    skipped += ms;
    PlayAudioSilently(ms);
}

}  // namespace bonko
