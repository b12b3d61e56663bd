// Where a tap hits a character: the one rule the simulator's taps and the page's test hooks share.
#pragma once

#include <cstdint>
#include <optional>

#include "game/game.h"

namespace bonko {

struct TapPoint {
    int16_t x, y;
};

// The middle of the visible part of the character's slot, when the character would take a tap
// there now (the game's own rule); none otherwise.
std::optional<TapPoint> TapTarget(const Character& c);

// The middle of the visible part of the lowest slot whose character is `kind` and would take a
// tap there now; none when there is no such character.
std::optional<TapPoint> TapForKind(const Game& game, CharacterKind kind);

}  // namespace bonko
