// Choosing the simulator's taps.
#include "tools/sim/player.h"

#include "game/layout.h"
#include "game/tuning.h"

namespace bonko::sim {
namespace {

constexpr TapPoint kOffice{120, 200};

// The middle of the visible part of the character's slot, when the character would take a tap
// there (the game's own rule).
std::optional<TapPoint> Target(const Character& c) {
    // Visible rows are y + offset + 1 .. y + SlotSize - 1.
    const TapPoint middle{int16_t(c.x + SlotSize / 2), int16_t(c.y + (c.offset + SlotSize) / 2)};
    if (!c.TakesTapAt(middle.x, middle.y)) return std::nullopt;
    return middle;
}

}  // namespace

std::optional<TapPoint> TapForKind(const Game& game, CharacterKind kind) {
    for (const Character& c : game.characters)
        if (c.kind == kind)
            if (const auto at = Target(c)) return at;
    return std::nullopt;
}

std::optional<TapPoint> AutoplayTap(const Game& game) {
    switch (game.state) {
        case GameState::Round:
        case GameState::BonusRound:
            for (const Character& c : game.characters)
                if (c.kind == CharacterKind::Boss || c.kind == CharacterKind::Hr)
                    if (const auto at = Target(c)) return at;
            return std::nullopt;
        case GameState::DayIntro:
        case GameState::BonusIntro:
            return kOffice;
        case GameState::TimeExpired:
        case GameState::Fired:
            if (game.stateTimer >= kGameOverTapDelayMs) return kOffice;
            return std::nullopt;
        case GameState::MainMenu: {
            const layout::Area& start = layout::kButtons[startButton];
            return TapPoint{int16_t(start.x + start.right / 2), int16_t(start.y + start.bottom / 2)};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace bonko::sim
