// The states' names and the day screens.
#include "game/states.h"

#include <array>

namespace bonko {
namespace {

// Indexed by the state's number, so the order must match the enum: entry 4 is "State4", entry 16
// "CreditsExit".
constexpr std::array<std::string_view, kGameStateCount> kStateNames = {
    "MainMenu",     "DayIntro",         "Round",   "BonusRound",   "State4",
    "BonusIntro",   "TimeExpired",      "Fired",   "DayComplete",  "InstructionsLoading",
    "Instructions", "InstructionsExit", "Loading", "LoadingStart", "CreditsLoading",
    "Credits",      "CreditsExit",
};

}  // namespace

// The cast makes a negative number huge, so one comparison rejects both ends: -1 and 17 each give
// an empty view.
std::string_view GameStateName(GameState state) {
    const auto index = size_t(state);
    return index < kStateNames.size() ? kStateNames[index] : std::string_view{};
}

bool IsDayScreen(GameState state) {
    switch (state) {
        case GameState::DayIntro:
        case GameState::Round:
        case GameState::BonusRound:
        case GameState::BonusIntro:
        case GameState::TimeExpired:
        case GameState::Fired:
        case GameState::DayComplete:
            return true;
        default:
            return false;
    }
}

// Exact, case-sensitive search: "Round" gives state 2, while "Unused" gives nullopt because the
// table spells that state "State4".
std::optional<GameState> GameStateFromName(std::string_view name) {
    for (size_t i = 0; i < kStateNames.size(); ++i)
        if (kStateNames[i] == name) return GameState(i);
    return std::nullopt;
}

}  // namespace bonko
