// The game's state as a JSON object: what bonko-sim's print and the desktop game's --dump-state
// both write, from "state" to "buttons". Reads the game only; links no backend.
#pragma once

#include "game/game.h"
#include "game/json.h"

namespace bonko {

// Appends the state's members to the object `out`, in the dumps' order.
// `withMusic` false leaves out "music", which follows the sound device as well as the game (a
// machine whose device stops the stream shows "stopped" where another plays on).
void AddGameState(Json& out, const Game& game, bool withMusic = true);

// Writes the state as one JSON line to `path`; false (with a line on stderr) when it cannot.
bool WriteGameState(const Game& game, const std::string& path);

}  // namespace bonko
