// DecodeBmp: the accepted kinds, orientation, palettes, run-length data and every refusal.
#include "graphics/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace bonko {
namespace {

using Bytes = std::vector<uint8_t>;

// Stores little-endian, the byte order of BMP headers, whatever the host uses. The vector's
// operator[] does not check its index, so `at` and the bytes after it must already lie inside b.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A BMP file: 14-byte file header, 40-byte info header, then `palette` and `pixels` verbatim.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t coloursUsed,
              const Bytes& palette, const Bytes& pixels) {
    // The vector starts zeroed, so header fields not written below stay 0. Nothing is padded or
    // checked: callers supply each row's padding themselves, and may announce a size, palette
    // count or compression that the data does not match, which the refusal cases rely on.
    Bytes b(54 + palette.size() + pixels.size());
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(54 + palette.size() + pixels.size()));
    Put32(b, 10, uint32_t(54 + palette.size()));
    Put32(b, 14, 40);
    // The cast keeps the two's complement bits, so a negative width or a top-down height survives
    // the trip: -2 is stored as 0xFFFFFFFE.
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    // Taken from the argument, not from palette.size(), so a test can announce 3 entries and
    // supply 11 bytes.
    Put32(b, 46, coloursUsed);
    std::copy(palette.begin(), palette.end(), b.begin() + 54);
    std::copy(pixels.begin(), pixels.end(), b.begin() + 54 + ptrdiff_t(palette.size()));
    return b;
}

// 256 entries where index i has blue i and green, red 0: an Rgb888 decode shows the indices.
Bytes IndexPalette() {
    Bytes p(1024, 0);
    // Palette entries are four bytes, blue first; only the blue one is set.
    for (int i = 0; i < 256; ++i)
        p[4 * i] = uint8_t(i);
    return p;
}

uint16_t Pixel16(const Surface& s, int x, int y) {
    uint16_t v;
    // memcpy reads the two bytes in host order without assuming that the address is aligned for
    // uint16_t.
    std::memcpy(&v, s.pixels + y * s.stride + x * 2, 2);
    return v;
}

std::vector<uint16_t> Row16(const Surface& s, int y) {
    std::vector<uint16_t> row;
    // Stops at the width, so any bytes between the last pixel and the stride are not compared.
    for (int x = 0; x < s.width; ++x)
        row.push_back(Pixel16(s, x, y));
    return row;
}

// The blue channel of every pixel of an Rgb888 row: the palette index under IndexPalette().
Bytes IndexRow(const Surface& s, int y) {
    // Green and red are not looked at, and a pixel of index 0 looks the same as one that was never
    // written, since both are 0.
    Bytes row;
    for (int x = 0; x < s.width; ++x)
        row.push_back(s.pixels[y * s.stride + x * 3]);
    return row;
}

// Passes the exact size of the vector, so the decoder's length checks see just the bytes the test
// built. `why` may be left out when only success matters.
bool Decode(Surface& s, const Bytes& file, PixelFormat f, BmpError* why = nullptr) {
    return DecodeBmp(s, file.data(), file.size(), f, why);
}

// 3 x 2, 24-bit; file rows of 9 bytes padded to 12. Stored first: blue, green, red; then
// white, black, white.
Bytes ThreeByTwo(int32_t height) {
    // The sign of `height` alone turns the picture over: with 2 the first stored row is the bottom
    // of the surface, with -2 it is the top. Both rows together take 24 bytes, so the height must
    // be 2 or -2 to match them.
    const Bytes rows = {0xFF, 0,    0,    0, 0xFF, 0, 0,    0,    0xFF, 0, 0, 0,
                        0xFF, 0xFF, 0xFF, 0, 0,    0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    return MakeBmp(3, height, 24, 0, 0, {}, rows);
}

TEST(DecodeBmp, TwentyFourBitInEveryFormatAndOrientation) {
    struct Case {
        int32_t height;
        PixelFormat format;
        std::vector<uint16_t> top, bottom;
    };
    // Three pure colours and white show where each channel lands and how wide it is: green is
    // 0x07E0 with six bits in Rgb565, 0x03E0 with five in Rgb555 and 0x00F0 with four in Rgb444.
    // Since the two rows differ, a picture decoded upside down fails as well.
    const Case cases[] = {
        {2, PixelFormat::Rgb565, {0xFFFF, 0x0000, 0xFFFF}, {0x001F, 0x07E0, 0xF800}},
        {-2, PixelFormat::Rgb565, {0x001F, 0x07E0, 0xF800}, {0xFFFF, 0x0000, 0xFFFF}},
        {2, PixelFormat::Rgb555, {0x7FFF, 0x0000, 0x7FFF}, {0x001F, 0x03E0, 0x7C00}},
        {-2, PixelFormat::Rgb444, {0x000F, 0x00F0, 0x0F00}, {0x0FFF, 0x0000, 0x0FFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " format " << int(c.format));
        Surface s;
        ASSERT_TRUE(Decode(s, ThreeByTwo(c.height), c.format));
        EXPECT_EQ(s.width, 3);
        EXPECT_EQ(s.height, 2);
        // Three pixels of two bytes: surface rows are packed, not rounded up to 4 bytes as the
        // file's rows are.
        EXPECT_EQ(s.stride, 6);
        EXPECT_EQ(s.format, c.format);
        EXPECT_EQ(s.ops, OpsForFormat(c.format));
        EXPECT_EQ(Row16(s, 0), c.top);
        EXPECT_EQ(Row16(s, 1), c.bottom);
        // The scratch memory must not outlive a decode, whether it succeeds or, as tested further
        // down, fails.
        EXPECT_EQ(s.decodeScratch, nullptr);
    }
}

// The height is negative, so file order and surface order agree and the nine bytes can be compared
// in one go; the padding zero after each three must be gone.
TEST(DecodeBmp, Rgb888CopiesTheBytesInFileOrderWithoutRowPadding) {
    // Odd width 1: file rows of 3 bytes padded to 4, surface rows exactly 3 bytes.
    const Bytes file = MakeBmp(1, -3, 24, 0, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0});
    Surface s;
    ASSERT_TRUE(Decode(s, file, PixelFormat::Rgb888));
    EXPECT_EQ(s.stride, 3);
    EXPECT_EQ(Bytes(s.pixels, s.pixels + 9), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(DecodeBmp, TwentyFourBitIgnoresCompressionAndColoursUsed) {
    Bytes file = ThreeByTwo(2);
    // On an 8-bit image compression 1 would select run-length decoding, and the count below would
    // be refused as PaletteCount. With 24 bits neither field may have an effect.
    Put32(file, 30, 1);
    Put32(file, 46, 0xFFFFFFFF);
    Surface s;
    ASSERT_TRUE(Decode(s, file, PixelFormat::Rgb565));
    EXPECT_EQ(Row16(s, 1), (std::vector<uint16_t>{0x001F, 0x07E0, 0xF800}));
}

TEST(DecodeBmp, SmallPaletteStartsPixelsAfterItAndUnfilledEntriesAreBlack) {
    // Two entries (red, green): pixel data at 62. Indices 0, 1, 5 on one top-down row of 3.
    const Bytes palette = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0};
    // Index 5 has no entry in the file. It must come out black rather than take its colour from
    // the pixel bytes that follow the short palette.
    const Bytes file = MakeBmp(3, -1, 8, 0, 2, palette, {0, 1, 5, 0});
    ASSERT_EQ(file.size(), 62u + 4);
    Surface s;
    ASSERT_TRUE(Decode(s, file, PixelFormat::Rgb565));
    EXPECT_EQ(Row16(s, 0), (std::vector<uint16_t>{0xF800, 0x07E0, 0x0000}));
}

TEST(DecodeBmp, ColoursUsedZeroReadsAFullPaletteAndPixelsFrom1078) {
    Bytes palette(1024);
    // Each channel is a different function of the index, so swapped channels or a wrong entry show
    // up. Index 7, for example, gives blue 7, green 248 and red 0x5D.
    for (int i = 0; i < 256; ++i) {
        palette[4 * i] = uint8_t(i);
        palette[4 * i + 1] = uint8_t(255 - i);
        palette[4 * i + 2] = uint8_t(i ^ 0x5A);
    }
    // Bottom-up, width 5 (rows padded to 8): the top row is stored second.
    const Bytes pixels = {0, 1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 255, 128, 127, 7, 9, 0xEE, 0xEE, 0xEE};
    const Bytes file = MakeBmp(5, 2, 8, 0, 0, palette, pixels);
    // 54 header bytes and 256 entries of 4 bytes put the first pixel at 1078.
    ASSERT_EQ(file.size(), 1078u + pixels.size());
    Surface s;
    ASSERT_TRUE(Decode(s, file, PixelFormat::Rgb888));
    const Bytes topIndices = {255, 128, 127, 7, 9}, bottomIndices = {0, 1, 2, 3, 4};
    for (int y = 0; y < 2; ++y) {
        const Bytes& indices = y == 0 ? topIndices : bottomIndices;
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = s.pixels + y * s.stride + x * 3;
            const uint8_t i = indices[x];
            EXPECT_EQ(p[0], i);
            EXPECT_EQ(p[1], 255 - i);
            EXPECT_EQ(p[2], i ^ 0x5A);
        }
    }
}

TEST(DecodeBmp, CompressionOtherThanOneIsUncompressed) {
    for (uint32_t compression : {0u, 2u, 3u, 0xFFFFFFFFu}) {
        // The bytes tell the two readings apart: taken as run-length data, 9 8 would be a run of
        // nine 8s and the row would not be 9 8 7 6.
        const Bytes file = MakeBmp(4, 1, 8, compression, 0, IndexPalette(), {9, 8, 7, 6});
        Surface s;
        ASSERT_TRUE(Decode(s, file, PixelFormat::Rgb888)) << compression;
        EXPECT_EQ(IndexRow(s, 0), (Bytes{9, 8, 7, 6}));
    }
}

// Run-length data decoded into an image `width` wide and `rows` high, bottom-up; `fileRows`
// are the expected indices in file order (the first is the bottom row of the picture).
struct RleCase {
    const char* what;
    int32_t width, rows;
    Bytes data;
    // Holds `rows` entries of `width` indices each. Pixels that no command writes are expected to
    // be 0.
    std::vector<Bytes> fileRows;
};

TEST(DecodeBmp, RunLengthData) {
    // In the first case 3 7 writes 7 7 7, 0 0 goes to the start of the next row, 2 9 writes 9 9
    // and 0 1 ends. In the delta case 0 2 1 1 moves one column right and one row on. The two
    // end-of-line cases belong together: after 4 1 the position is already at the start of the
    // second row, after 6 1 it is two pixels into it, and in both 0 0 must lead to that row's
    // start. So the target cannot be worked out from the write position alone.
    const RleCase cases[] = {
        {"run, end of line, run, end of bitmap",
         4,
         2,
         {3, 7, 0, 0, 2, 9, 0, 1},
         {{7, 7, 7, 0}, {9, 9, 0, 0}}},
        {"zero pad after an absolute run ending at an odd offset is skipped",
         8,
         1,
         {0, 3, 1, 2, 3, 0, 2, 4, 0, 1},
         {{1, 2, 3, 4, 4, 0, 0, 0}}},
        {"a non-zero byte at the odd offset is the next command",
         8,
         1,
         {0, 3, 1, 2, 3, 2, 6, 0, 1},
         {{1, 2, 3, 6, 6, 0, 0, 0}}},
        {"absolute run of even length has no pad",
         8,
         1,
         {0, 4, 1, 2, 3, 4, 0, 1},
         {{1, 2, 3, 4, 0, 0, 0, 0}}},
        {"delta takes four bytes; end of line after it",
         4,
         3,
         {0, 2, 1, 1, 2, 6, 0, 0, 1, 7, 0, 1},
         {{0, 0, 0, 0}, {0, 6, 6, 0}, {7, 0, 0, 0}}},
        {"a run carries on into the next row", 4, 2, {5, 3, 0, 1}, {{3, 3, 3, 3}, {3, 0, 0, 0}}},
        {"decoding stops at the end of the input without end of bitmap",
         4,
         2,
         {2, 5},
         {{5, 5, 0, 0}, {0, 0, 0, 0}}},
        {"end of bitmap stops before later commands", 4, 1, {1, 4, 0, 1, 3, 9}, {{4, 0, 0, 0}}},
        {"odd width: rows are rounded up to 4 bytes and runs fill the padding too",
         3,
         2,
         {4, 1, 2, 2},
         {{1, 1, 1}, {2, 2, 0}}},
        {"end of line right after a full row moves to the next row, not past it",
         4,
         2,
         {4, 1, 0, 0, 1, 2},
         {{1, 1, 1, 1}, {2, 0, 0, 0}}},
        {"end of line after a run into the next row restarts that next row",
         4,
         3,
         {6, 1, 0, 0, 1, 2},
         {{1, 1, 1, 1}, {2, 1, 0, 0}, {0, 0, 0, 0}}},
        {"a delta past the row end lands in the following row",
         4,
         2,
         {0, 2, 5, 0, 1, 8},
         {{0, 0, 0, 0}, {0, 8, 0, 0}}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = MakeBmp(c.width, c.rows, 8, 1, 0, IndexPalette(), c.data);
        Surface s;
        // Starts as an error so that the check for None proves a successful decode writes the
        // result.
        BmpError why = BmpError::OutOfMemory;
        ASSERT_TRUE(Decode(s, file, PixelFormat::Rgb888, &why));
        EXPECT_EQ(why, BmpError::None);
        // Fatal, because the loop below reads rows by c.rows and would leave the surface if it
        // were lower.
        ASSERT_EQ(s.height, c.rows);
        // r counts from the bottom of the picture, hence the flip: with 3 rows, file row 0 is
        // surface row 2.
        for (int32_t r = 0; r < c.rows; ++r)
            EXPECT_EQ(IndexRow(s, c.rows - 1 - r), c.fileRows[r]) << "file row " << r;
    }
}

// Writes past the block and commands cut by the end of the input: the decoder must stay
// inside both buffers (ASan checks that) and keep what landed inside.
TEST(DecodeBmp, RunLengthDataNeverLeavesItsBuffers) {
    // Overrunning the block and running out of input are treated differently. An absolute run of
    // five with room for two keeps the two that fit, giving 1 1 1 2, while one that announces five
    // bytes and has only two writes none of them. In the delta case the position becomes 255 + 255
    // x 4 = 1275 in a block of 8, so the following run must vanish. All of these still count as
    // successful decodes.
    const RleCase cases[] = {
        {"run longer than the whole block", 4, 1, {255, 6}, {{6, 6, 6, 6}}},
        {"absolute run passing the end of the block", 4, 1, {2, 1, 0, 5, 1, 2, 3, 4, 5, 0}, {{1, 1, 1, 2}}},
        {"delta beyond the block, then more data",
         4,
         2,
         {0, 2, 255, 255, 4, 9},
         {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"end of line on the last row", 4, 1, {1, 3, 0, 0, 4, 4}, {{3, 0, 0, 0}}},
        {"count byte without its value", 4, 1, {1, 2, 3}, {{2, 0, 0, 0}}},
        {"delta cut after dx", 4, 1, {1, 2, 0, 2, 1}, {{2, 0, 0, 0}}},
        {"absolute run cut short", 4, 1, {1, 2, 0, 5, 7, 7}, {{2, 0, 0, 0}}},
        {"no pixel data at all", 4, 1, {}, {{0, 0, 0, 0}}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = MakeBmp(c.width, c.rows, 8, 1, 0, IndexPalette(), c.data);
        // An exact-size copy, so that ASan sees a read of even one byte past the end.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
        std::memcpy(exact.get(), file.data(), file.size());
        Surface s;
        ASSERT_TRUE(DecodeBmp(s, exact.get(), file.size(), PixelFormat::Rgb888));
        for (int32_t r = 0; r < c.rows; ++r)
            EXPECT_EQ(IndexRow(s, c.rows - 1 - r), c.fileRows[r]) << "file row " << r;
    }
}

// Every case goes through ReadBmpInfo and through the full decode, and both must give the same
// error.
TEST(DecodeBmp, RefusedHeaders) {
    struct Case {
        const char* what;
        Bytes file;
        BmpError error;
    };
    Bytes shortFile = ThreeByTwo(2);
    // One byte less than the 54 of the two headers.
    shortFile.resize(53);
    Bytes hugeWidth = ThreeByTwo(2);
    Put32(hugeWidth, 18, 0x7FFFFFFF);
    Bytes hugeHeight = ThreeByTwo(2);
    Put32(hugeHeight, 22, 0x80000001);  // -2147483647: a row count far beyond any bound
    Bytes pixelsShortByOne = ThreeByTwo(2);
    // Drops only a padding byte of the last row; the pixels are complete, yet the file is still
    // refused.
    pixelsShortByOne.pop_back();
    // Where a file breaks several rules, the expected error also fixes which check comes first:
    // the huge sizes have far too little pixel data but must report TooLarge. The sides of 16385
    // use run-length data, whose length is not held against the image size. The area bound is
    // kMaxBmpPixels, 524288, so 1024 x 513 = 525312 is just over it. The 257-entry palette is
    // supplied in full, so only its count can be at fault.
    const Case cases[] = {
        {"shorter than the headers", shortFile, BmpError::TooShort},
        {"empty", {}, BmpError::TooShort},
        {"1-bit", MakeBmp(4, 1, 1, 0, 2, Bytes(8), Bytes(4)), BmpError::BitCount},
        {"4-bit", MakeBmp(4, 1, 4, 0, 16, Bytes(64), Bytes(4)), BmpError::BitCount},
        {"16-bit", MakeBmp(2, 1, 16, 0, 0, {}, Bytes(4)), BmpError::BitCount},
        {"32-bit", MakeBmp(1, 1, 32, 0, 0, {}, Bytes(4)), BmpError::BitCount},
        {"width 0", MakeBmp(0, 1, 24, 0, 0, {}, Bytes(4)), BmpError::BadWidth},
        {"negative width", MakeBmp(-3, 2, 24, 0, 0, {}, Bytes(24)), BmpError::BadWidth},
        {"height 0", MakeBmp(3, 0, 24, 0, 0, {}, Bytes(24)), BmpError::BadHeight},
        {"height INT32_MIN", MakeBmp(3, INT32_MIN, 24, 0, 0, {}, Bytes(24)), BmpError::BadHeight},
        {"width 0x7FFFFFFF", hugeWidth, BmpError::TooLarge},
        {"height -0x7FFFFFFF", hugeHeight, BmpError::TooLarge},
        {"width 16385", MakeBmp(16385, 1, 8, 1, 0, IndexPalette(), {}), BmpError::TooLarge},
        {"height 16385", MakeBmp(1, 16385, 8, 1, 0, IndexPalette(), {}), BmpError::TooLarge},
        {"257 palette entries", MakeBmp(1, 1, 8, 0, 257, Bytes(1028), Bytes(4)), BmpError::PaletteCount},
        {"0xFFFFFFFF palette entries", MakeBmp(1, 1, 8, 0, 0xFFFFFFFF, Bytes(1024), Bytes(4)),
         BmpError::PaletteCount},
        {"run-length top-down", MakeBmp(4, -1, 8, 1, 0, IndexPalette(), {4, 1, 0, 1}),
         BmpError::RleNotBottomUp},
        {"palette cut short", MakeBmp(1, 1, 8, 0, 3, Bytes(11), {}), BmpError::PaletteTruncated},
        {"full palette cut short", MakeBmp(1, 1, 8, 1, 0, Bytes(1023), {}), BmpError::PaletteTruncated},
        {"24-bit rows short by one byte", pixelsShortByOne, BmpError::PixelsTruncated},
        {"8-bit rows missing the last row's padding", MakeBmp(3, 2, 8, 0, 1, Bytes(4), Bytes(7)),
         BmpError::PixelsTruncated},
        {"no pixel rows at all", MakeBmp(1, -1, 24, 0, 0, {}, {}), BmpError::PixelsTruncated},
        {"large image with little data", MakeBmp(1024, 512, 24, 0, 0, {}, Bytes(64)),
         BmpError::PixelsTruncated},
        // Run-length data this short could announce any size; the bound is on the area too.
        {"16384 x 16384 run-length in 60 bytes", MakeBmp(16384, 16384, 8, 1, 1, Bytes(4), {0, 1}),
         BmpError::TooLarge},
        {"one row beyond the area", MakeBmp(1024, 513, 8, 1, 1, Bytes(4), {0, 1}), BmpError::TooLarge},
        {"widest side, too many rows", MakeBmp(kMaxBmpSide, -33, 24, 0, 0, {}, {}), BmpError::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpInfo info;
        EXPECT_EQ(ReadBmpInfo(c.file.data(), c.file.size(), info), c.error);

        // Refused before anything is created: the old image survives untouched.
        Surface s;
        // Two rows of two 16-bit pixels, the 8 bytes filled below. The format differs from the one
        // asked of Decode, so an early change of format would show too.
        ASSERT_TRUE(Create(s, 2, 2, PixelFormat::Rgb555));
        std::memset(s.pixels, 0x5C, 8);
        const uint8_t* old = s.pixels;
        // Starts as None, so the error found afterwards must have been written by the refusal.
        BmpError why = BmpError::None;
        EXPECT_FALSE(Decode(s, c.file, PixelFormat::Rgb565, &why));
        EXPECT_EQ(why, c.error);
        EXPECT_STRNE(BmpErrorText(why), BmpErrorText(BmpError::None));
        // The same address means the old pixels were not replaced; it is fatal because the next
        // check reads through the pointer.
        ASSERT_EQ(s.pixels, old);
        EXPECT_EQ(Bytes(s.pixels, s.pixels + 8), Bytes(8, 0x5C));
        EXPECT_EQ(s.format, PixelFormat::Rgb555);
        EXPECT_EQ(s.width, 2);
        EXPECT_EQ(s.decodeScratch, nullptr);
    }
}

TEST(DecodeBmp, NullDataIsRefused) {
    Surface s;
    BmpError why = BmpError::None;
    // The size of 100 would be enough for the headers, so it is the null pointer itself that has
    // to be caught.
    EXPECT_FALSE(DecodeBmp(s, nullptr, 100, PixelFormat::Rgb565, &why));
    EXPECT_EQ(why, BmpError::TooShort);
}

TEST(DecodeBmp, LargestSidesAndAreaAreAccepted) {
    Surface wide, tall, full;
    // The row is given no padding, which is enough only while kMaxBmpSide is a multiple of 4. The
    // last pixel is then checked to show that the row was converted to its end.
    ASSERT_TRUE(Decode(wide, MakeBmp(kMaxBmpSide, 1, 24, 0, 0, {}, Bytes(kMaxBmpSide * 3, 0x40)),
                       PixelFormat::Rgb565));
    EXPECT_EQ(wide.width, kMaxBmpSide);
    EXPECT_EQ(Pixel16(wide, kMaxBmpSide - 1, 0), Pack565(0x40, 0x40, 0x40));
    ASSERT_TRUE(
        Decode(tall, MakeBmp(1, kMaxBmpSide, 8, 1, 0, IndexPalette(), {0, 1, 0, 1}), PixelFormat::Rgb444));
    EXPECT_EQ(tall.height, kMaxBmpSide);
    // A run of 5 at the start of the bottom row, the rest zero (black under IndexPalette).
    ASSERT_EQ(1024 * 512, kMaxBmpPixels);
    // Four bytes of run-length data describe the whole image, so the area limit can be met without
    // a large file.
    ASSERT_TRUE(Decode(full, MakeBmp(1024, 512, 8, 1, 0, IndexPalette(), {3, 5, 0, 1}), PixelFormat::Rgb888));
    EXPECT_EQ(full.width, 1024);
    EXPECT_EQ(full.height, 512);
    // Pixels 2 and 3 are the two sides of the run's end: 3 5 writes three pixels of index 5. Row
    // 511 is the bottom one, where bottom-up data begins.
    EXPECT_EQ(IndexRow(full, 511)[2], 5);
    EXPECT_EQ(IndexRow(full, 511)[3], 0);
    EXPECT_EQ(IndexRow(full, 0)[0], 0);
}

TEST(DecodeBmp, FailingCreateLeavesNoPixels) {
    // From the creation of the new surface on, the old pixels are gone even on failure.
    Surface s;
    ASSERT_TRUE(Create(s, 2, 2, PixelFormat::Rgb565));
    BmpError why = BmpError::None;
    // The file itself is valid, so the headers pass and it is the format, which matches none of
    // the known ones, that fails. Unlike the refused headers above, this happens late enough to
    // cost the old image.
    EXPECT_FALSE(Decode(s, ThreeByTwo(2), PixelFormat(3), &why));
    EXPECT_EQ(why, BmpError::BadFormat);
    EXPECT_FALSE(s.HasPixels());
    EXPECT_EQ(s.decodeScratch, nullptr);
}

TEST(DecodeBmp, ReplacesTheOldImageAndKeepsTheKey) {
    Surface s;
    ASSERT_TRUE(Create(s, 40, 40, PixelFormat::Rgb888));
    SetFormat(s, PixelFormat::Rgb565);
    SetKeyColour(s, 0, 255, 0);
    ASSERT_TRUE(Decode(s, ThreeByTwo(-2), PixelFormat::Rgb565));
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 2);
    // Pure green in Rgb565. The key was set before the decode and must survive the change of size;
    // keyPair holds the same value in both 16-bit halves.
    EXPECT_EQ(s.keyPacked, 0x07E0);
    EXPECT_EQ(s.keyPair, 0x07E007E0u);
}

TEST(ReadBmpInfo, DerivedValues) {
    BmpInfo info;
    // Without a single pixel byte the headers are still accepted, since run-length data has no
    // length that follows from the image size.
    const Bytes rle = MakeBmp(5, 3, 8, 1, 16, Bytes(64), {});
    ASSERT_EQ(ReadBmpInfo(rle.data(), rle.size(), info), BmpError::None);
    EXPECT_TRUE(info.runLength);
    EXPECT_EQ(info.paletteCount, 16u);
    EXPECT_EQ(info.pixelOffset, 54u + 64);
    // Rows are rounded up to 4 bytes: 5 pixels of one byte take 8, and below, 5 pixels of three
    // bytes take 16 rather than 15.
    EXPECT_EQ(info.sourceRowSize, 8u);
    EXPECT_EQ(info.rowCount, 3);

    // Compression is 1 here too, but the image has 24 bits, so runLength must be false. `info`
    // still holds true from the first call and has to be overwritten.
    const Bytes topDown = MakeBmp(5, -3, 24, 1, 0, {}, Bytes(48));
    ASSERT_EQ(ReadBmpInfo(topDown.data(), topDown.size(), info), BmpError::None);
    EXPECT_FALSE(info.runLength);
    EXPECT_EQ(info.pixelOffset, 54u);
    EXPECT_EQ(info.sourceRowSize, 16u);
    EXPECT_EQ(info.rowCount, 3);
    // The sign stays in `height` as the mark of a top-down image, while rowCount is its absolute
    // value.
    EXPECT_EQ(info.height, -3);
}

}  // namespace
}  // namespace bonko
