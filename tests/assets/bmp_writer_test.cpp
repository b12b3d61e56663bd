// The converter's BMP files, read back by the game's own decoder: every kind and orientation, and
// run-length rows built to hit each encoding case (long runs, lone pixels, odd absolute runs).
#include "tools/artconv/bmp_writer.h"

#include <gtest/gtest.h>

#include "graphics/bmp.h"

namespace bonko::art {
namespace {

// Builds images with known pixels, encodes them as BMP and checks that the game's decoder gives
// the same pixels back. Pattern supplies palette images whose rows cycle through five shapes, each
// aimed at a different run-length case, and ExpectSamePixels compares the decoded surface with
// them. The 24-bit test follows the same round trip with its own small image. A few header bytes
// are checked directly, since a matching round trip alone would not show which variant was
// written.
IndexedImage Pattern(int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < 256; ++i)
        image.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t v;
            switch (y % 5) {
                case 0:
                    // At width 333 this gives 300 nines, which must be split because a run's count
                    // is a single byte: 255 + 45, for example.
                    v = uint8_t(x < 300 ? 9 : 10);
                    break;  // a run longer than 255
                case 1:
                    v = uint8_t(x);
                    break;  // nothing repeats
                case 2:
                    v = uint8_t((x / 2) % 2 ? 3 : 4);
                    break;  // pairs
                case 3:
                    v = uint8_t(x % 7 == 6 ? 200 : x % 5);
                    break;  // short absolute stretches
                default:
                    v = uint8_t(x == width - 1 ? 1 : 0);
                    break;  // a lone pixel at the end
            }
            image.indices.push_back(v);
        }
    return image;
}

void ExpectSamePixels(const Surface& s, const IndexedImage& image) {
    ASSERT_EQ(s.width, image.width);
    ASSERT_EQ(s.height, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Rgb want = image.palette[image.indices[size_t(y * image.width + x)]];
            // Surface rows start stride bytes apart, and each pixel is stored blue, green, red.
            const uint8_t* p = s.pixels + size_t(y) * size_t(s.stride) + size_t(x) * 3;
            ASSERT_EQ((Rgb{p[2], p[1], p[0]}), want) << x << "," << y;
        }
}

TEST(BmpWriter, EightBitFilesDecodeToTheirPixels) {
    struct Case {
        int width;
        bool rle, topDown;
    };
    // No case joins rle with topDown, as BMP allows no compressed top-down images.
    for (const Case& c : {Case{333, true, false}, Case{7, true, false}, Case{333, false, false},
                          Case{5, false, true}, Case{1, true, false}}) {
        // Eleven rows show each of the five shapes at least twice.
        const IndexedImage image = Pattern(c.width, 11);
        const std::vector<uint8_t> file = EncodeBmp8(image, c.rle, c.topDown);
        // Byte 30 begins the header's compression field, where 1 means 8-bit run-length coding.
        EXPECT_EQ(file[30], c.rle ? 1 : 0);
        Surface s;
        ASSERT_TRUE(DecodeBmp(s, file.data(), file.size(), PixelFormat::Rgb888)) << c.width;
        ExpectSamePixels(s, image);
    }
}

TEST(BmpWriter, TwentyFourBitFilesDecodeToTheirPixelsBothWaysUp) {
    RgbImage image;
    image.width = 5;  // 15 bytes a row, padded to 16
    image.height = 3;
    for (int i = 0; i < 15; ++i)
        image.pixels.push_back({uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3)});
    for (bool topDown : {false, true}) {
        const std::vector<uint8_t> file = EncodeBmp24(image, topDown);
        // The height is a little-endian signed field, and a negative value marks rows stored top
        // first.
        const int32_t height = int32_t(file[22] | file[23] << 8 | file[24] << 16 | uint32_t(file[25]) << 24);
        EXPECT_EQ(height, topDown ? -3 : 3);
        Surface s;
        ASSERT_TRUE(DecodeBmp(s, file.data(), file.size(), PixelFormat::Rgb888));
        for (int i = 0; i < 15; ++i) {
            const uint8_t* p = s.pixels + size_t(i / 5) * size_t(s.stride) + size_t(i % 5) * 3;
            EXPECT_EQ((Rgb{p[2], p[1], p[0]}), image.pixels[size_t(i)]) << i;
        }
    }
}

}  // namespace
}  // namespace bonko::art
