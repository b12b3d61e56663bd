// LoadBmpFromArchive: images read from an archive decode as the same file decodes on its own, and
// a damaged, empty, missing or non-image member loads nothing.
#include "archive/load_bmp.h"

#include <gtest/gtest.h>

#include "archive/resource_archive.h"
#include "graphics/bmp.h"
#include "graphics/surface.h"
#include "tests/archive/zip_fixtures.h"

namespace bonko {
namespace {

using test::ScratchDir;
using test::ZipBytes;

// A bottom-up 24-bit BMP of width x height with a colour gradient.
std::string MakeBmp(int width, int height) {
    // Rows are padded to a multiple of four bytes: 13 pixels take 39 bytes, stored as 40.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = uint32_t(rowSize * height);
    // The pixels follow a 14-byte file header and a 40-byte info header; header fields not set
    // below stay zero.
    std::string b(54 + pixelBytes, '\0');
    // Writes the low bytes of v, least significant first; width4 is the number of bytes, not of
    // pixels.
    auto put = [&](size_t at, int width4, uint32_t v) {
        for (int i = 0; i < width4; ++i)
            b[at + size_t(i)] = char(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, 4, uint32_t(b.size()));
    put(10, 4, 54);
    put(14, 4, 40);
    put(18, 4, uint32_t(width));
    // A positive height marks the rows as bottom-up, so y = 0 in the loop below is the lowest row
    // of the image.
    put(22, 4, uint32_t(height));
    put(26, 2, 1);
    put(28, 2, 24);
    put(34, 4, pixelBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = 54 + size_t(y * rowSize + x * 3);
            // Bytes go in blue, green, red order. At 13 x 7 the largest value is 12 * 16 = 192, so
            // no channel wraps.
            b[at] = char(x * 16), b[at + 1] = char(y * 16), b[at + 2] = char(x * y);
        }
    return b;
}

// Takes whole strides, so any row padding is compared along with the pixels.
std::string PixelsOf(const Surface& s) {
    return std::string(reinterpret_cast<const char*>(s.pixels), size_t(s.stride) * size_t(s.height));
}

class LoadBmp : public ::testing::Test {
  protected:
    // Builds two archives afresh for each test: art.dat with zip's default compression, and
    // stored.dat with -0, which keeps the image's bytes as they are so that a test can change a
    // chosen one.
    void SetUp() override {
        bmp_ = MakeBmp(13, 7);
        const std::string src = dir_ / "src/";
        ASSERT_EQ(test::Run("mkdir -p '" + src + "'"), 0);
        ASSERT_TRUE(test::WriteFile(src + "boss.bmp", bmp_));
        ASSERT_TRUE(test::WriteFile(src + "memo.bmp", "not an image at all, just words"));
        ASSERT_TRUE(test::WriteFile(src + "empty.bmp", ""));
        ASSERT_EQ(test::Run("cd '" + src + "' && zip -q ../art.dat boss.bmp memo.bmp empty.bmp"), 0);
        ASSERT_EQ(test::Run("cd '" + src + "' && zip -q -0 ../stored.dat boss.bmp"), 0);
    }
    ScratchDir dir_;
    std::string bmp_;
};

TEST_F(LoadBmp, DecodesLikeTheFileItself) {
    Surface expected;
    // The reference comes from the same bytes without an archive, so a difference below points at
    // the extraction and not at the decoder.
    ASSERT_TRUE(
        DecodeBmp(expected, reinterpret_cast<const uint8_t*>(bmp_.data()), bmp_.size(), PixelFormat::Rgb565));
    for (const char* archivePath : {"art.dat", "stored.dat"}) {
        ResourceArchive archive;
        ASSERT_TRUE(archive.Open(dir_ / archivePath));
        Surface surface;
        // The member was added as boss.bmp; asking in capitals also checks that the lookup ignores
        // ASCII case.
        EXPECT_TRUE(LoadBmpFromArchive(surface, &archive, "BOSS.BMP", PixelFormat::Rgb565)) << archivePath;
        EXPECT_EQ(surface.width, 13);
        EXPECT_EQ(surface.height, 7);
        EXPECT_EQ(PixelsOf(surface), PixelsOf(expected)) << archivePath;
    }
}

TEST_F(LoadBmp, LoadsNothingFromBadMembers) {
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(dir_ / "art.dat"));
    Surface surface;
    EXPECT_FALSE(LoadBmpFromArchive(surface, &archive, "memo.bmp", PixelFormat::Rgb565));
    EXPECT_FALSE(LoadBmpFromArchive(surface, &archive, "empty.bmp", PixelFormat::Rgb565));
    EXPECT_FALSE(LoadBmpFromArchive(surface, &archive, "missing.bmp", PixelFormat::Rgb565));
    EXPECT_FALSE(LoadBmpFromArchive(surface, &archive, "", PixelFormat::Rgb565));
    EXPECT_FALSE(LoadBmpFromArchive(surface, nullptr, "boss.bmp", PixelFormat::Rgb565));
    // Never opened, unlike the null archive above, which is a separate case.
    ResourceArchive closed;
    EXPECT_FALSE(LoadBmpFromArchive(surface, &closed, "boss.bmp", PixelFormat::Rgb565));

    // A pixel byte changed in the stored archive: the header still decodes, the CRC does not hold.
    ZipBytes z{test::ReadFile(dir_ / "stored.dat")};
    // Offset 60 is past the 54 header bytes, in the blue byte of the third pixel stored. Because
    // the member is uncompressed, this is also byte 60 of the image, and the flip leaves its
    // length and header intact.
    z.bytes[z.Data(0) + 60] ^= 0x55;
    ASSERT_TRUE(test::WriteFile(dir_ / "damaged.dat", z.bytes));
    std::string changed = bmp_;
    changed[60] ^= 0x55;
    // The same flip on the plain image must decode; otherwise the refusal below could come from
    // the decoder and would prove nothing about the checksum.
    ASSERT_TRUE(DecodeBmp(surface, reinterpret_cast<const uint8_t*>(changed.data()), changed.size(),
                          PixelFormat::Rgb565));  // the decoder alone would take it
    ResourceArchive damaged;
    ASSERT_TRUE(damaged.Open(dir_ / "damaged.dat"));
    EXPECT_FALSE(LoadBmpFromArchive(surface, &damaged, "boss.bmp", PixelFormat::Rgb565));
    // and the archive is still usable afterwards
    EXPECT_EQ(damaged.Find("boss.bmp"), 0);
}

}  // namespace
}  // namespace bonko
