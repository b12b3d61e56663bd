// The check that incremental drawing is right: the frame the game built up from its recorded
// rectangles must equal the frame it draws from scratch for the same state.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "tools/sim/shot.h"

namespace bonko::sim {

// A place where the incremental picture keeps something on purpose in one state: differences
// inside it are expected there. Each script that declares one says why.
struct Remainder {
    GameState state;
    int left, top, right, bottom;  // right and bottom exclusive
};

struct RedrawCheck {
    bool checked = false;  // false: the screen is not drawn incrementally (loading, instructions, credits)
    std::string failure;   // empty when the two frames agree outside the remainders
    Picture incremental, fromScratch, diff;  // filled on a failure
};

// Renders the current state of `game` from scratch into a scratch surface and compares it with
// the back buffer just presented, and the rectangles that render records with the ones the game
// holds. The game is not changed. `before` is the state the game was in when the last
// frame began: a frame that began on a screen drawn on black (the last loading step, the exits of
// the instructions and credits) may end in the menu without having drawn it.
RedrawCheck CheckRedraw(const Game& game, GameState before, const std::vector<Remainder>& remainders);

}  // namespace bonko::sim
