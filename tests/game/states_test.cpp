// The states' numbers and names.
#include "game/states.h"

#include <gtest/gtest.h>

namespace bonko {
namespace {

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
