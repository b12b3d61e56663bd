// The day's clock: quarters, hours and the end of the day.
#include "game/game_clock.h"

#include <gtest/gtest.h>

#include "game/tuning.h"

namespace bonko {
namespace {

TEST(GameClock, AdvanceByQuartersAndHours) {
    struct Step {
        int32_t ms;
        bool advanced, quarterChanged;
        int hour, quarter;
        bool running;
    };
    // One day: a quarter hour a second, an hour every four; the call that reaches 5 o'clock still
    // advances, the next does not, and a stopped clock reports no quarter change.
    const Step steps[] = {
        {999, true, false, 0, 0, true},  {1, true, true, 0, 1, true},  {4000, true, false, 1, 1, true},
        {26999, true, true, 7, 3, true}, {1, true, true, 8, 0, false}, {1000, false, false, 8, 0, false},
    };
    GameClock clock;
    for (const Step& s : steps) {
        const GameClock::Step r = clock.Advance(s.ms);
        EXPECT_EQ(r.advanced, s.advanced) << clock.elapsed;
        EXPECT_EQ(r.quarterChanged, s.quarterChanged) << clock.elapsed;
        EXPECT_EQ(clock.hour, s.hour);
        EXPECT_EQ(clock.quarter, s.quarter);
        EXPECT_EQ(clock.running, s.running);
    }
    clock.Reset();
    EXPECT_TRUE(clock.Advance(5000).advanced);
    EXPECT_EQ(clock.hour, 1);
    EXPECT_EQ(clock.quarter, 1);
    clock.Reset();
    EXPECT_TRUE(clock.Advance(kDayClockMs).advanced);
    EXPECT_FALSE(clock.running);
    EXPECT_EQ(clock.hour, 8);
}

}  // namespace
}  // namespace bonko
