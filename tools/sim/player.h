// The simulator's player: which character a tap goes to, and what a careful player does on each
// screen.
#pragma once

#include <optional>

#include "game/game.h"

namespace bonko::sim {

struct TapPoint {
    int16_t x, y;
};

// The middle of the visible part of the lowest slot whose character is `kind` and would take a
// tap there now; none when there is no such character.
std::optional<TapPoint> TapForKind(const Game& game, CharacterKind kind);

// What autoplay taps before the next paint: the lowest hittable boss or HR character during a day
// or bonus round, the office on the intro screens, the office once a lost day's screen takes it,
// Start on the menu; nothing elsewhere.
std::optional<TapPoint> AutoplayTap(const Game& game);

}  // namespace bonko::sim
