// The game's state as a JSON object: what bonko-sim's print and the desktop game's --dump-state
// both write, from "state" to "buttons". Reads the game only; links no backend.
#pragma once

#include "game/game.h"
#include "game/json.h"

namespace bonko {

// Appends the state's members to the object `out`, in the dumps' order.
void AddGameState(Json& out, const Game& game);

// Writes the state as one JSON line to `path`; false (with a line on stderr) when it cannot.
bool WriteGameState(const Game& game, const std::string& path);

}  // namespace bonko
