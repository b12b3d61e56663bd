// The game's own generator with the GNU C library's rand sequence (see random.h).
#include "game/random.h"

#include <array>
#include <cstddef>

namespace bonko {
namespace {

// r[i] = r[i - 31] + r[i - 3] (mod 2^32) over a ring of the last 34 words; each draw is the new
// word without its lowest bit.
constexpr int kDegree = 31, kSeparation = 3, kRing = 34;
// The first 310 words after the seed are thrown away.
constexpr int kDiscarded = 10 * kDegree;

struct Generator {
    std::array<uint32_t, kRing> ring{};
    int next = 0;  // index of the oldest word, where the next one goes

    uint32_t Step() {
        const uint32_t word = ring[size_t((next + kRing - kDegree) % kRing)] +
                              ring[size_t((next + kRing - kSeparation) % kRing)];
        ring[size_t(next)] = word;
        next = (next + 1) % kRing;
        return word;
    }

    void Seed(uint32_t seed) {
        int32_t word = seed == 0 ? 1 : int32_t(seed);
        ring[0] = uint32_t(word);
        // 16807 * word mod (2^31 - 1), by Schrage's method in signed 32-bit arithmetic, as the C
        // library computes it (a seed of 2^31 or more starts from a negative word).
        for (int i = 1; i < kDegree; ++i) {
            const int32_t hi = word / 127773, lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0) word += 2147483647;
            ring[size_t(i)] = uint32_t(word);
        }
        for (int i = kDegree; i < kRing; ++i)
            ring[size_t(i)] = ring[size_t(i - kDegree)];
        next = 0;
        for (int i = 0; i < kDiscarded; ++i)
            Step();
    }
};

Generator& State() {
    static Generator generator = [] {
        Generator g;
        g.Seed(1);  // what a sequence never seeded deals, as rand() without srand()
        return g;
    }();
    return generator;
}

}  // namespace

void SeedRandom(uint32_t seed) {
    State().Seed(seed);
}

int Rand() {
    return int(State().Step() >> 1);
}

}  // namespace bonko
