// The day's clock: its advance, its faces and its reset.
#include "game/game_clock.h"

#include <algorithm>

#include "game/tuning.h"

namespace bonko {

static_assert(std::tuple_size_v<decltype(GameClock::quarterImages)> == kClockQuartersPerHour);
static_assert(std::tuple_size_v<decltype(GameClock::hourImages)> == kClockHours + 1);

GameClock::Step GameClock::Advance(int32_t ms) {
    if (!running) return {};
    const int8_t oldQuarter = quarter;
    elapsed += ms;
    quarter = int8_t((elapsed / kClockQuarterMs) % kClockQuartersPerHour);
    hour = int8_t(elapsed / kClockHourMs);
    if (hour >= kClockHours) {
        hour = kClockHours;
        quarter = 0;
        running = false;
    }
    return {true, quarter != oldQuarter};
}

ScreenRect GameClock::Draw(Surface* target) const {
    // A clock driven backwards (it never is) must still pick faces that exist.
    const size_t h = size_t(std::clamp<int>(hour, 0, kClockHours));
    const size_t q = size_t(std::clamp<int>(quarter, 0, kClockQuartersPerHour - 1));
    hourImages[h].Draw(target, nullptr);
    ScreenRect rect;
    quarterImages[q].Draw(target, &rect);
    return rect;
}

void GameClock::Reset() {
    elapsed = 0;
    hour = 0;
    quarter = 0;
    running = true;
}

}  // namespace bonko
