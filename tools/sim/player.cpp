// Choosing the simulator's taps.
#include "tools/sim/player.h"

#include "game/layout.h"
#include "game/tuning.h"

namespace bonko::sim {
namespace {

// Decides from the game's state where a simulated player taps, without changing the game. A
// character counts as hittable when CharacterTapPoint gives a point. AutoplayTap returns the point
// and AutoplaySlot the slot it belongs to; both take the first boss or HR character in slot order,
// so a change to one's choice has to be made in the other.
constexpr TapPoint kOffice{120, 200};

}  // namespace

std::optional<TapPoint> AutoplayTap(const Game& game) {
    switch (game.state) {
        case GameState::Round:
        case GameState::BonusRound:
            for (const Character& c : game.characters)
                if (c.kind == CharacterKind::Boss || c.kind == CharacterKind::Hr)
                    if (const auto at = CharacterTapPoint(c)) return at;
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
            // Half of right and bottom is added to x and y, so they serve as width and height: x
            // 20 with right 100 gives 70.
            return TapPoint{int16_t(start.x + start.right / 2), int16_t(start.y + start.bottom / 2)};
        }
        default:
            return std::nullopt;
    }
}

int SlotForKind(const Game& game, CharacterKind kind) {
    for (size_t slot = 0; slot < game.characters.size(); ++slot)
        if (game.characters[slot].kind == kind && CharacterTapPoint(game.characters[slot])) return int(slot);
    return -1;
}

int AutoplaySlot(const Game& game) {
    if (game.state != GameState::Round && game.state != GameState::BonusRound) return kNotARound;
    for (size_t slot = 0; slot < game.characters.size(); ++slot) {
        const Character& c = game.characters[slot];
        if ((c.kind == CharacterKind::Boss || c.kind == CharacterKind::Hr) && CharacterTapPoint(c))
            return int(slot);
    }
    return -1;
}

}  // namespace bonko::sim
