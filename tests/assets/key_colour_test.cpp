// The converter's key handling: coverage threshold, un-premultiplying, and the nudge that keeps
// every opaque colour from packing to the key in any of the four formats.
#include "tools/artconv/key_colour.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bonko::art {
namespace {

struct KeyCase {
    const char* name;
    Rgb key;
};

class NudgeTest : public ::testing::TestWithParam<KeyCase> {};

// Every one of the 2^24 colours: after the nudge none packs to the key; colours that were clear
// are untouched; a nudged colour moves in one channel only, by at most 16.
TEST_P(NudgeTest, NoColourPacksToTheKeyAfterTheNudge) {
    const Rgb key = GetParam().key;
    int nudged = 0;
    for (unsigned r = 0; r < 256; ++r)
        for (unsigned g = 0; g < 256; ++g)
            for (unsigned b = 0; b < 256; ++b) {
                const Rgb c{uint8_t(r), uint8_t(g), uint8_t(b)};
                const Rgb n = NudgeOffKey(c, key);
                const bool wasKey = PacksToKey(c, key);
                ASSERT_FALSE(PacksToKey(n, key)) << r << "," << g << "," << b;
                if (!wasKey) {
                    ASSERT_EQ(n, c);
                    continue;
                }
                ++nudged;
                const int moved = (n.r != c.r) + (n.g != c.g) + (n.b != c.b);
                const int distance = std::abs(n.r - c.r) + std::abs(n.g - c.g) + std::abs(n.b - c.b);
                ASSERT_EQ(moved, 1);
                ASSERT_LE(distance, 16);
            }
    EXPECT_EQ(nudged, 16 * 16 * 16);  // the key's Rgb444 cell, which holds the other formats' cells
}

INSTANTIATE_TEST_SUITE_P(Keys, NudgeTest,
                         ::testing::Values(KeyCase{"green", {0, 255, 0}}, KeyCase{"white", {255, 255, 255}},
                                           KeyCase{"black", {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PacksToKey, MatchesEachFormatsTruncation) {
    const Rgb green{0, 255, 0};
    EXPECT_TRUE(PacksToKey({7, 252, 7}, green));    // Rgb565 (and the others) read it as green
    EXPECT_TRUE(PacksToKey({15, 240, 15}, green));  // only Rgb444 does
    EXPECT_FALSE(PacksToKey({16, 255, 0}, green));
    EXPECT_FALSE(PacksToKey({0, 239, 0}, green));
    EXPECT_TRUE(PacksToKey({240, 240, 240}, {255, 255, 255}));
    EXPECT_FALSE(PacksToKey({239, 255, 255}, {255, 255, 255}));
}

TEST(ApplyKey, HalfCoveredIsOpaqueAndUnpremultipliedTheRestIsTheKey) {
    RgbaRaster raster;
    raster.width = 4;
    raster.height = 1;
    // 0xAARRGGBB, premultiplied: a half-covered red, an almost-half-covered red, a fully covered
    // near-green that must be nudged, and nothing at all.
    raster.pixels = {0x80800000u, 0x7F7F0000u, 0xFF05FA03u, 0x00000000u};
    const Rgb green{0, 255, 0};
    const RgbImage image = ApplyKey(raster, green);
    ASSERT_EQ(image.pixels.size(), 4u);
    EXPECT_EQ(image.pixels[0], (Rgb{255, 0, 0}));
    EXPECT_EQ(image.pixels[1], green);
    EXPECT_FALSE(PacksToKey(image.pixels[2], green));
    EXPECT_EQ(image.pixels[3], green);

    const RgbImage flat = ApplyKey(raster, std::nullopt);  // no key: flattened onto black
    EXPECT_EQ(flat.pixels[0], (Rgb{128, 0, 0}));
    EXPECT_EQ(flat.pixels[3], (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace bonko::art
