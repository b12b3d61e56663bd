// The game's randomness: the C run time's generator, used as rand() mod n and seeded once with the
// tick count. The order of the calls is part of the behaviour (what spawns where, who speaks).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace bonko {

inline void SeedRandom(uint32_t seed) {
    std::srand(seed);
}

inline int Rand() {
    return std::rand();
}

}  // namespace bonko
