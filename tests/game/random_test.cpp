// The game's generator against the GNU C library's srand/rand: the sequence every recorded play,
// scenario and golden frame was made with, so it must match draw for draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "game/random.h"

namespace bonko {
namespace {

#ifdef __GLIBC__
// Seeds as the tick count gives them, and the edges of the seeding arithmetic: 0 (taken as 1),
// the largest positive word, and seeds that start from a negative one.
TEST(RandomTest, DealsTheCLibrarySequence) {
    for (const uint32_t seed : {0u, 1u, 2u, 42u, 12345u, 123456789u, 2147483646u, 2147483647u, 2147483648u,
                                3000000000u, 4294967295u}) {
        std::srand(seed);
        SeedRandom(seed);
        for (int i = 0; i < 5000; ++i) {
            const int expected = std::rand();
            ASSERT_EQ(Rand(), expected) << "seed " << seed << ", draw " << i;
        }
    }
}
#endif

TEST(RandomTest, SeedingAgainStartsTheSequenceAgain) {
    SeedRandom(777);
    int first[50];
    for (int& v : first)
        v = Rand();
    for (int i = 0; i < 1000; ++i)
        Rand();
    SeedRandom(777);
    for (const int v : first)
        EXPECT_EQ(Rand(), v);
    SeedRandom(0);
    const int zero = Rand();
    SeedRandom(1);
    EXPECT_EQ(Rand(), zero);
}

}  // namespace
}  // namespace bonko
