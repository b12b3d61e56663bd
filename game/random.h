// The game's randomness: one generator for every build, used as Rand() mod n and seeded once with
// the tick count. The order of the calls is part of the behaviour (what spawns where, who speaks).
//
// The sequence is that of the GNU C library's srand/rand (its default additive feedback
// generator of degree 31), which the desktop build used: every recorded play and scenario holds
// it, and a play recorded in one build (the browser's C library has another rand) replays in any
// other. tests/game/random_test.cpp pins it to the C library where that is glibc.
#pragma once

#include <cstdint>

namespace bonko {

// Starts the sequence again from `seed` (0 deals what 1 deals, as the C library's does).
void SeedRandom(uint32_t seed);

// The next number of the sequence, 0 ... 2^31 - 1.
int Rand();

}  // namespace bonko
