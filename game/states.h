// The game's numbered states, their names and which of them draw on the office picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace bonko {

// What the player sees; the numbers are part of the behaviour (state 4 is never entered).
enum class GameState : int32_t {
    MainMenu = 0,
    DayIntro = 1,
    Round = 2,
    BonusRound = 3,
    Unused = 4,
    BonusIntro = 5,
    TimeExpired = 6,
    Fired = 7,
    DayComplete = 8,
    InstructionsLoading = 9,
    Instructions = 10,
    InstructionsExit = 11,
    Loading = 12,
    LoadingStart = 13,
    CreditsLoading = 14,
    Credits = 15,
    CreditsExit = 16,
};
inline constexpr int kGameStateCount = 17;

// The screens drawn on the office picture: the intros, the rounds and their endings.
bool IsDayScreen(GameState state);
// The screens drawn incrementally, repainting only recorded rectangles from their background.
inline bool IsDrawnIncrementally(GameState state) {
    return state == GameState::MainMenu || IsDayScreen(state);
}

// "MainMenu", "DayIntro", ...; "State4" for the unused number.
std::string_view GameStateName(GameState state);
std::optional<GameState> GameStateFromName(std::string_view name);

}  // namespace bonko
