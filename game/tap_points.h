// Where a tap aimed at a slot lands: the one rule the simulator's taps and the keys' and pads'
// taps share.
#pragma once

#include <optional>

#include "game/character.h"

namespace bonko {

class Game;

struct TapPoint {
    int16_t x, y;
};

// The middle of the visible part of the character in slot `slot` (0 to 8, row by row) when it would
// take a tap there now; the slot's centre when nothing there takes one.
TapPoint SlotTapPoint(const Game& game, int slot);

// The middle of the visible part of the character, when it would take a tap there now.
std::optional<TapPoint> CharacterTapPoint(const Character& c);

// The tap point of the lowest slot whose character is `kind` and would take a tap now; none when
// there is no such character.
std::optional<TapPoint> TapForKind(const Game& game, CharacterKind kind);

}  // namespace bonko
