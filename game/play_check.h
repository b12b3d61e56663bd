// What a recording checks itself with: the build that made it, the game files it was played with,
// and a hash of the game's state every few seconds, computed the same way by every front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"

namespace bonko::play {

// A check line follows the first frame after at least this much played time since the last one.
inline constexpr int64_t kCheckEveryMs = 2000;

// The game's version, and an identity of its game logic: a hash of the game's own sources, so that
// a native and a browser build of the same sources name the same logic.
const char* GameVersion();
const char* LogicIdentity();

// The hash a check line carries: of the state dump's fields (what bonko-sim's print shows from
// "state" to "buttons") but "music", which the sound device has a say in, as 16 hexadecimal digits.
std::string StateHash(const Game& game);

struct GameFile {
    std::string name;    // as the game directory holds it: "Art.dat", "Music/Jazz.ogg"
    std::string sha256;  // lower-case hex; "missing" for a file that is not there or cannot be read
};

// The SHA-256 of one file, or "missing".
std::string FileSha256(const std::string& path);

// The files a play is made with, found under `directory` (ending in '/'), in the header's order.
std::vector<GameFile> GameFiles(const std::string& directory);

}  // namespace bonko::play
