// The tap areas, the wall clock and the state names.
#include "game/records.h"

#include <gtest/gtest.h>

namespace bonko {
namespace {

TEST(Button, HitIsInclusiveAndDisablesTheButton) {
    Button b;
    b.right = 48;
    b.bottom = 14;
    b.x = 22;
    b.y = 226;
    struct Case {
        int16_t x, y;
        bool hit;
    };
    for (const Case& c : {Case{22, 226, true}, Case{70, 240, true}, Case{71, 240, false},
                          Case{70, 241, false}, Case{21, 226, false}, Case{22, 225, false}}) {
        b.enabled = true;
        EXPECT_EQ(b.Hit(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(b.enabled, !c.hit);
    }
    b.enabled = false;
    EXPECT_FALSE(b.Hit(30, 230));  // a disabled button never matches
}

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
    EXPECT_TRUE(clock.Advance(32000).advanced);
    EXPECT_FALSE(clock.running);
    EXPECT_EQ(clock.hour, 8);
}

TEST(GameState, NumbersAndNamesRoundTrip) {
    // The numbers are what the state machine and the simulator's scripts speak of.
    EXPECT_EQ(int(GameState::MainMenu), 0);
    EXPECT_EQ(int(GameState::BonusIntro), 5);
    EXPECT_EQ(int(GameState::DayComplete), 8);
    EXPECT_EQ(int(GameState::LoadingStart), 13);
    EXPECT_EQ(int(GameState::CreditsExit), 16);
    for (int i = 0; i < kGameStateCount; ++i) {
        const auto name = GameStateName(GameState(i));
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(GameStateFromName(name), GameState(i));
    }
    EXPECT_FALSE(GameStateFromName("Nowhere").has_value());
}

}  // namespace
}  // namespace bonko
