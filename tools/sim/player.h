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

}  // namespace bonko::sim
