// Choosing the simulator's taps.
#include "tools/sim/player.h"

#include "game/layout.h"

namespace bonko::sim {
namespace {

constexpr TapPoint kOffice{120, 200};

// A character takes a tap when it shows at least one row strictly inside its slot and has not
// been hit in this appearance (HR takes every tap).
bool TakesTap(const Character& c) {
    if (c.state == CharacterState::Hidden) return false;
    if (c.wasHit && c.kind != CharacterKind::Hr) return false;
    return c.offset <= SlotSize - 2;
}

TapPoint Middle(const Character& c) {
    // Visible rows are y + offset + 1 .. y + SlotSize - 1.
    return {int16_t(c.x + SlotSize / 2), int16_t(c.y + (c.offset + SlotSize) / 2)};
}

}  // namespace

std::optional<CharacterKind> KindFromName(std::string_view name) {
    if (name == "boss") return CharacterKind::Boss;
    if (name == "coworker") return CharacterKind::Coworker;
    if (name == "hr") return CharacterKind::Hr;
    if (name == "ceo") return CharacterKind::Ceo;
    return std::nullopt;
}

std::optional<TapPoint> TapForKind(const Game& game, CharacterKind kind) {
    for (const Character& c : game.characters)
        if (c.kind == kind && TakesTap(c)) return Middle(c);
    return std::nullopt;
}

std::optional<TapPoint> AutoplayTap(const Game& game) {
    switch (game.state) {
        case GameState::Round:
        case GameState::BonusRound:
            for (const Character& c : game.characters)
                if ((c.kind == CharacterKind::Boss || c.kind == CharacterKind::Hr) && TakesTap(c))
                    return Middle(c);
            return std::nullopt;
        case GameState::DayIntro:
        case GameState::BonusIntro:
            return kOffice;
        case GameState::TimeExpired:
        case GameState::Fired:
            if (game.stateTimer >= 750) return kOffice;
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
