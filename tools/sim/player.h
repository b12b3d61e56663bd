// The simulator's player: which character a tap goes to, and what a careful player does on each
// screen.
#pragma once

#include <optional>

#include "game/game.h"
#include "game/tap_points.h"

namespace bonko::sim {

// What autoplay taps before the next paint: the lowest hittable boss or HR character during a day
// or bonus round, the office on the intro screens, the office once a lost day's screen takes it,
// Start on the menu; nothing elsewhere.
std::optional<TapPoint> AutoplayTap(const Game& game);

// The slot (0 to 8) of the lowest character of `kind` that would take a tap now; -1 for none.
int SlotForKind(const Game& game, CharacterKind kind);
// The slot autoplay aims at in a round (the lowest hittable boss or HR character): -1 for none, and
// kNotARound on the other screens, where the focused button is what autoplay's tap would hit.
inline constexpr int kNotARound = -2;
int AutoplaySlot(const Game& game);

}  // namespace bonko::sim
