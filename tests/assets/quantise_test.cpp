// Palette reduction of the 8-bit pictures: the key keeps entry 0 for itself, no other entry can be
// mistaken for it, the result is always the same, and pictures with few colours keep them exactly.
#include "tools/artconv/quantise.h"

#include <gtest/gtest.h>

#include "tools/artconv/key_colour.h"

namespace bonko::art {
namespace {

RgbImage Gradient(int width, int height, std::optional<Rgb> key) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.key = key;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c{uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)), uint8_t((x ^ y) & 0xFF)};
            if (key && (x + y) % 7 == 0)
                c = *key;
            else if (key)
                c = NudgeOffKey(c, *key);
            image.pixels.push_back(c);
        }
    return image;
}

TEST(Quantise, ManyColoursGiveAFullPaletteWithTheKeyFirst) {
    const Rgb green{0, 255, 0};
    const RgbImage image = Gradient(64, 64, green);
    const IndexedImage q = Quantise(image);
    ASSERT_EQ(q.palette.size(), 256u);
    EXPECT_EQ(q.palette[0], green);
    for (size_t i = 1; i < q.palette.size(); ++i)
        EXPECT_FALSE(PacksToKey(q.palette[i], green)) << i;
    ASSERT_EQ(q.indices.size(), image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i)
        EXPECT_EQ(q.indices[i] == 0, image.pixels[i] == green) << i;
    // Median cut keeps a smooth gradient close: every pixel within a small distance of its entry.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgb a = image.pixels[i], b = q.palette[q.indices[i]];
        EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 72) << i;
    }
}

TEST(Quantise, IsDeterministic) {
    const RgbImage image = Gradient(50, 40, std::nullopt);
    const IndexedImage a = Quantise(image), b = Quantise(image);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.indices, b.indices);
}

TEST(Quantise, FewColoursAreKeptExactly) {
    RgbImage image;
    image.width = 3;
    image.height = 2;
    image.key = Rgb{0, 0, 0};
    image.pixels = {{0, 0, 0}, {200, 10, 10}, {16, 16, 16}, {200, 10, 10}, {0, 0, 0}, {1, 2, 250}};
    const IndexedImage q = Quantise(image);
    ASSERT_EQ(q.palette.size(), 4u);  // the key and three colours
    for (size_t i = 0; i < image.pixels.size(); ++i)
        EXPECT_EQ(q.palette[q.indices[i]], image.pixels[i]);
}

}  // namespace
}  // namespace bonko::art
