// The PNG reader of the golden frames: what our writer writes comes back exactly, ImageMagick's
// files with each of the five row filters read as the pixels it was given, and every other kind of
// PNG, or a damaged one, is refused with a reason.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tools/asset/png.h"

namespace bonko::tool {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the PNG reader from three sides: files from WritePng, files from ImageMagick, and files
// built in memory whose every byte the test controls. For the last kind, Header, Rows and Deflate
// make the contents of chunks, Assemble joins them into a file, and DecodePng reads it without
// touching the disk. ReadPng takes the files on disk, which live in a directory that PngTest makes
// and removes for each test. Pixels are three bytes each, without row padding, and come from fixed
// seeds, so a failure repeats.
Bytes RandomPixels(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes rgb(size_t(width) * size_t(height) * 3);
    for (uint8_t& b : rgb)
        b = uint8_t(rng());
    return rgb;
}

// A PNG put together by hand: the signature and the given chunks, each with its length and CRC.
struct Chunk {
    std::string type;
    Bytes data;
};
Bytes Assemble(const std::vector<Chunk>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG numbers are big-endian, so the highest byte goes first.
    auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    };
    for (const Chunk& c : chunks) {
        put32(uint32_t(c.data.size()));
        // The CRC covers the type and the data but not the length, so its start is marked after
        // the length is written.
        const size_t start = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        put32(uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
    }
    return out;
}
// The defaults describe the kind the reader accepts: 8 bits a sample, colour type 2 (RGB), not
// interlaced. The two fixed zeros are the compression and filter methods, the only values PNG
// defines.
Bytes Header(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t type = 2, uint8_t interlace = 0) {
    return {uint8_t(w >> 24),
            uint8_t(w >> 16),
            uint8_t(w >> 8),
            uint8_t(w),
            uint8_t(h >> 24),
            uint8_t(h >> 16),
            uint8_t(h >> 8),
            uint8_t(h),
            depth,
            type,
            0,
            0,
            interlace};
}
Bytes Deflate(const Bytes& raw) {
    // compressBound gives the worst case; compress2 then replaces size with the length really
    // used, and the buffer is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}
// Rows of a w x h image, each filter 0 and the given bytes.
Bytes Rows(int w, int h, uint8_t value) {
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), size_t(w) * 3, value);
    }
    return raw;
}

class PngTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "png_XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer, and
        // the result is read back from pattern.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { test::Run("rm -rf '" + dir_ + "'"); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(PngTest, WhatTheWriterWritesReadsBackExactly) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {240, 320}, {17, 1150}};
    uint32_t seed = 1;
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Bytes rgb = RandomPixels(w, h, seed++);
        ASSERT_TRUE(WritePng(Path("p.png"), w, h, rgb));
        PngImage image;
        std::string error;
        ASSERT_TRUE(ReadPng(Path("p.png"), image, error)) << error;
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        EXPECT_EQ(image.rgb, rgb);
    }
}

// The filter each row of a PNG file uses, from its inflated image data.
std::vector<int> RowFilters(const Bytes& file, int width, int height) {
    Bytes packed;
    // A chunk takes at least 12 bytes: length, type and CRC of 4 each. Its type is at +4 and its
    // data at +8.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t n = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 |
                           uint32_t(file[at + 2]) << 8 | uint32_t(file[at + 3]);
        if (std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8) == "IDAT")
            packed.insert(packed.end(), file.begin() + long(at) + 8, file.begin() + long(at) + 8 + long(n));
        at += 12 + n;
    }
    // Each row has one filter byte ahead of its pixels: for width 37 that is 37 * 3 + 1 = 112
    // bytes.
    const size_t stride = size_t(width) * 3 + 1;
    Bytes raw(stride * size_t(height));
    uLongf size = uLongf(raw.size());
    // An empty result makes the caller's count of distinct filters 0, so data that does not
    // inflate fails the test there.
    if (uncompress(raw.data(), &size, packed.data(), uLong(packed.size())) != Z_OK) return {};
    std::vector<int> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(raw[size_t(y) * stride]);
    return filters;
}

// ImageMagick picks a filter for each row (its adaptive choice); its file must decode to the pixels
// it was given.
TEST_F(PngTest, ImageMagickFilesReadAsTheirPixels) {
    if (test::Run("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    constexpr int w = 37, h = 23;
    Bytes rgb = RandomPixels(w, h, 7);
    // The ramp stays within a byte: its largest value is 17 * 5 + 22 * 3 + 2 * 40 = 231, so no
    // wrap breaks its smoothness.
    for (int y = 0; y < h; ++y)  // the left half a smooth ramp, where the predicting filters win
        for (int x = 0; x < w / 2; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * w + size_t(x)) * 3 + size_t(c)] = uint8_t(x * 5 + y * 3 + c * 40);
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ASSERT_TRUE(test::WriteFile(Path("in.ppm"), head + std::string(rgb.begin(), rgb.end())));
    const std::string out = Path("adaptive.png");
    // Quality 95 asks for compression level 9 and adaptive filtering. The two defines hold the
    // output to 8-bit RGB, as other colour types are refused by the reader.
    ASSERT_EQ(test::Run("convert '" + Path("in.ppm") +
                        "' -quality 95 -define png:color-type=2 -define png:bit-depth=8 '" + out + "'"),
              0);
    const std::string png = test::ReadFile(out);
    const std::vector<int> filters = RowFilters(Bytes(png.begin(), png.end()), w, h);
    EXPECT_GE(std::set<int>(filters.begin(), filters.end()).size(), 3u) << "too few filters to tell anything";
    PngImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(out, image, error)) << error;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    EXPECT_EQ(image.rgb, rgb);
}

// Rows filtered by hand, each by one of the five filters as the PNG format defines them (bytes to
// the left and above are 0 outside the image), decode to the pixels they were made from.
TEST_F(PngTest, EachRowFilterIsUndone) {
    // Ten rows use each filter twice. Row 0 has filter 0, so the filters that look upwards always
    // have a real row above; the zeros outside the image matter for the first pixel of a row.
    constexpr int w = 5, h = 10;
    const Bytes rgb = RandomPixels(w, h, 3);
    constexpr size_t stride = w * 3;
    // Returns int, so that the sums and differences below do not wrap at 256.
    auto at = [&](int y, int i) -> int { return y < 0 || i < 0 ? 0 : rgb[size_t(y) * stride + size_t(i)]; };
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        const int filter = y % 5;
        raw.push_back(uint8_t(filter));
        for (int i = 0; i < int(stride); ++i) {
            // The left neighbour is three bytes back, the same channel of the previous pixel. All
            // neighbours are original pixel values, not filtered ones, as the decoder has them
            // restored by then.
            const int a = at(y, i - 3), b = at(y - 1, i), c = at(y - 1, i - 3);
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Paeth takes the neighbour nearest to a + b - c, with ties going to a, then b. For a
            // = 10, b = 20, c = 15 the estimate is 15 and c wins.
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            const int predicted[] = {0, a, b, (a + b) / 2, paeth};
            // The difference is kept modulo 256: 5 predicted as 250 is stored as 11, and 11 + 250
            // wraps back to 5.
            raw.push_back(uint8_t(at(y, i) - predicted[filter]));
        }
    }
    const Bytes file = Assemble({{"IHDR", Header(w, h)}, {"IDAT", Deflate(raw)}, {"IEND", {}}});
    PngImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.rgb, rgb);
}

TEST_F(PngTest, OtherKindsOfPngAreRefusedWithTheReason) {
    const Bytes rows = Rows(2, 2, 0x40);
    const Bytes good = Assemble({{"IHDR", Header(2, 2)}, {"IDAT", Deflate(rows)}, {"IEND", {}}});
    Bytes badCrc = good;
    // The signature fills bytes 0 to 7 and the IHDR chunk 8 to 32, with its stored CRC at 29 to
    // 32, so this flips a bit of that CRC.
    badCrc[30] ^= 1;  // inside the IDAT chunk's data
    Bytes twoIdat;
    {
        const Bytes packed = Deflate(rows);
        // The cut falls inside the compressed stream, so neither part inflates alone: the reader
        // has to join the IDAT chunks first, passing over the tEXt chunk between them.
        const Bytes first(packed.begin(), packed.begin() + 3), rest(packed.begin() + 3, packed.end());
        twoIdat = Assemble(
            {{"IHDR", Header(2, 2)}, {"IDAT", first}, {"tEXt", {'a', 0, 'b'}}, {"IDAT", rest}, {"IEND", {}}});
    }
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;  // empty: it must be read
    };
    // The header cases carry no image data, so their reasons appear only if the header is judged
    // before the data is missed. Cutting 12 bytes removes exactly the IEND chunk; cutting 20 also
    // takes the IDAT chunk's CRC and its last 4 data bytes. A 2 x 2 picture inflates to 14 bytes,
    // where 2 x 3 needs 21 and 2 x 1 only 7. A capital first letter, as in ABCD, marks a chunk as
    // critical.
    const Case cases[] = {
        {"a plain file", good, ""},
        {"image data in two chunks, an ancillary chunk between", twoIdat, ""},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG"},
        {"a palette picture", Assemble({{"IHDR", Header(2, 2, 8, 3)}, {"IEND", {}}}), "colour type 3"},
        {"RGBA", Assemble({{"IHDR", Header(2, 2, 8, 6)}, {"IEND", {}}}), "colour type 6"},
        {"16 bits a sample", Assemble({{"IHDR", Header(2, 2, 16, 2)}, {"IEND", {}}}), "bit depth 16"},
        {"interlaced", Assemble({{"IHDR", Header(2, 2, 8, 2, 1)}, {"IEND", {}}}), "interlaced"},
        {"a huge size", Assemble({{"IHDR", Header(100000, 2)}, {"IEND", {}}}), "size of 100000 x 2"},
        {"a zero size", Assemble({{"IHDR", Header(0, 2)}, {"IEND", {}}}), "size of 0 x 2"},
        {"a bad checksum", badCrc, "bad checksum"},
        {"cut short", Bytes(good.begin(), good.end() - 20), "ends inside a chunk"},
        {"no IEND", Bytes(good.begin(), good.end() - 12), "ends inside a chunk"},
        {"too few rows", Assemble({{"IHDR", Header(2, 3)}, {"IDAT", Deflate(rows)}, {"IEND", {}}}),
         "ends early"},
        {"too many rows", Assemble({{"IHDR", Header(2, 1)}, {"IDAT", Deflate(rows)}, {"IEND", {}}}),
         "more image data"},
        {"an unknown filter",
         Assemble({{"IHDR", Header(1, 1)}, {"IDAT", Deflate({9, 1, 2, 3})}, {"IEND", {}}}),
         "unknown filter 9"},
        {"no image data", Assemble({{"IHDR", Header(2, 2)}, {"IEND", {}}}), "ends early"},
        {"data before the header", Assemble({{"IDAT", Deflate(rows)}, {"IHDR", Header(2, 2)}, {"IEND", {}}}),
         "before the header"},
        {"damaged deflate data",
         Assemble({{"IHDR", Header(2, 2)}, {"IDAT", {0x78, 0x9c, 0xff, 0xff}}, {"IEND", {}}}),
         "cannot be inflated"},
        {"an unknown critical chunk", Assemble({{"IHDR", Header(2, 2)}, {"ABCD", {}}, {"IEND", {}}}), "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PngImage image;
        std::string error;
        const bool read = DecodePng(c.file.data(), c.file.size(), image, error);
        if (*c.reason == '\0') {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(image.rgb, Bytes(12, 0x40));
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // A refused file must leave no pixels behind, even when the fault shows up only in the
            // image data.
            EXPECT_TRUE(image.rgb.empty());
        }
    }
}

TEST_F(PngTest, AMissingFileIsNamed) {
    PngImage image;
    std::string error;
    EXPECT_FALSE(ReadPng(Path("none.png"), image, error));
    EXPECT_NE(error.find("none.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace bonko::tool
