// The game's state as a JSON object: what bonko-sim's print and the desktop game's --dump-state
// both write, from "state" to "buttons". Reads the game only; links no backend.
#pragma once

#include "game/game.h"
#include "tools/sim/json.h"

namespace bonko::sim {

// Appends the state's members to the object `out`, in the dumps' order.
void AddGameState(Json& out, const Game& game);

// The name of each kind and motion as the dumps write them.
const char* KindName(CharacterKind kind);
const char* MotionName(CharacterState state);

}  // namespace bonko::sim
