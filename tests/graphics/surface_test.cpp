// Surfaces: creation, formats, key colours and clipping.
#include "graphics/surface.h"

#include <gtest/gtest.h>

namespace bonko {
namespace {

// Checks how surfaces are created, released, keyed and clipped, and how colours are packed into
// each format. Create and SetFormat decide the format, and SetKeyColour stores the key in the form
// that format needs, so it has to come after them. ClipBlit changes the caller's positions and
// size in place and returns whether drawing may go ahead; a true result can still leave nothing to
// draw.
TEST(Surface, NewSurfaceIsEmpty565) {
    Surface s;
    EXPECT_EQ(s.format, PixelFormat::Rgb565);
    EXPECT_EQ(s.ops, OpsForFormat(PixelFormat::Rgb565));
    EXPECT_FALSE(s.HasPixels());
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.stride, 0);
    EXPECT_EQ(s.keyPair | s.keyHigh | s.keyLow | s.keyPacked, 0u);
}

TEST(Surface, CreateSetsStrideWithoutRounding) {
    struct Case {
        int w, h;
        PixelFormat f;
        int stride;
    };
    // Stride is width times bytes per pixel with no padding: 5 * 3 = 15 and 5 * 2 = 10. Rgb444
    // also takes two bytes, so 3 pixels need 6.
    for (const Case& c : {Case{240, 320, PixelFormat::Rgb565, 480}, Case{5, 2, PixelFormat::Rgb888, 15},
                          Case{5, 2, PixelFormat::Rgb565, 10}, Case{3, 1, PixelFormat::Rgb444, 6}}) {
        Surface s;
        ASSERT_TRUE(Create(s, c.w, c.h, c.f));
        EXPECT_EQ(s.stride, c.stride);
        EXPECT_EQ(s.ops, OpsForFormat(c.f));
        s.pixels[c.stride * c.h - 1] = 0xAB;  // the whole buffer is addressable (ASan checks)
    }
}

TEST(Surface, CreateWithAValueThatIsNotAFormatFailsAndKeepsThePreviousOperations) {
    Surface s;
    ASSERT_TRUE(Create(s, 4, 4, PixelFormat::Rgb888));
    // The old pixels are gone, and the new size and format are stored even though the call fails,
    // while the operations stay those of Rgb888. After a failed Create, format and operations need
    // not agree.
    EXPECT_FALSE(Create(s, 10, 10, PixelFormat(3)));
    EXPECT_FALSE(s.HasPixels());
    EXPECT_EQ(s.format, PixelFormat(3));
    EXPECT_EQ(s.ops, OpsForFormat(PixelFormat::Rgb888));
    EXPECT_EQ(s.width, 10);
}

TEST(Surface, ReleaseKeepsSizeFormatAndKey) {
    Surface s;
    ASSERT_TRUE(Create(s, 7, 3, PixelFormat::Rgb555));
    SetKeyColour(s, 0, 255, 0);
    // Drops only the pixels, so width and height alone do not tell whether a surface can be drawn;
    // HasPixels does.
    Release(s);
    EXPECT_FALSE(s.HasPixels());
    EXPECT_EQ(s.width, 7);
    EXPECT_EQ(s.stride, 14);
    EXPECT_EQ(s.keyPacked, 0x03E0);
}

TEST(Surface, KeyColourInEveryForm) {
    struct Case {
        PixelFormat f;
        uint8_t r, g, b;
        uint16_t packed;
    };
    for (const Case& c :
         {Case{PixelFormat::Rgb565, 0, 255, 0, 0x07E0}, Case{PixelFormat::Rgb555, 0, 255, 0, 0x03E0},
          Case{PixelFormat::Rgb444, 0, 255, 0, 0x00F0}, Case{PixelFormat::Rgb565, 255, 255, 255, 0xFFFF},
          Case{PixelFormat::Rgb555, 255, 255, 255, 0x7FFF},
          Case{PixelFormat::Rgb444, 255, 255, 255, 0x0FFF}}) {
        Surface s;
        // The format must be set first, because it decides how the key is packed.
        SetFormat(s, c.f);
        SetKeyColour(s, c.r, c.g, c.b);
        EXPECT_EQ(s.keyPacked, c.packed);
        // Multiplying by 0x10001 repeats the key in both halves: 0x07E0 becomes 0x07E007E0.
        // keyHigh and keyLow hold it in one half each, with the other half zero.
        EXPECT_EQ(s.keyPair, uint32_t(c.packed) * 0x10001u);
        EXPECT_EQ(s.keyHigh, uint32_t(c.packed) << 16);
        EXPECT_EQ(s.keyLow, uint32_t(c.packed));
        // The separate components belong to Rgb888 keys and stay zero for 16-bit formats.
        EXPECT_EQ(s.keyRed | s.keyGreen | s.keyBlue, 0);
    }
}

TEST(Surface, KeyColourOf888StoresComponentsOnly) {
    Surface s;
    SetFormat(s, PixelFormat::Rgb888);
    SetKeyColour(s, 0x12, 0x34, 0x56);
    EXPECT_EQ(s.keyBlue, 0x56);
    EXPECT_EQ(s.keyGreen, 0x34);
    EXPECT_EQ(s.keyRed, 0x12);
    EXPECT_EQ(s.keyPacked, 0);
    SetFormat(s, PixelFormat(7));
    SetKeyColour(s, 1, 2, 3);  // not a format: nothing changes
    EXPECT_EQ(s.keyBlue, 0x56);
}

TEST(PixelFormat, PackingTruncatesAndUnpackingLeavesLowBitsZero) {
    EXPECT_EQ(Pack565(0xFF, 0xFF, 0xFF), 0xFFFF);
    // 7 >> 3 = 0 and 251 >> 2 = 62, and 62 << 5 is 0x07C0.
    EXPECT_EQ(Pack565(7, 251, 7), 0x07C0);  // truncation, no rounding
    // Five bits come back as 31 << 3 = 248 and six as 63 << 2 = 252, so full white does not
    // survive a round trip.
    EXPECT_EQ(Unpack565(0xFFFF), (Rgb{248, 252, 248}));
    EXPECT_EQ(Unpack555(0x7FFF), (Rgb{248, 248, 248}));
    EXPECT_EQ(Unpack444(0x0FFF), (Rgb{240, 240, 240}));
    EXPECT_EQ(Pack555(0x80, 0x40, 0x20), (0x10 << 10) | (0x08 << 5) | 0x04);
    EXPECT_EQ(Pack444(0x80, 0x40, 0x20), 0x842);
}

// A 50 x 40 source and a 240 x 320 destination, both with pixels, so that refusals come from
// positions alone unless a test changes that.
class Clip : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Create(dst, 240, 320, PixelFormat::Rgb565));
        ASSERT_TRUE(Create(src, 50, 40, PixelFormat::Rgb565));
    }
    Surface dst, src;
};

TEST_F(Clip, RightAndBottomEdges) {
    struct Case {
        int32_t dx, dy, sx, sy, w, h;
        bool ok;
        int32_t wantW, wantH;
    };
    // A position equal to the surface size is accepted and leaves an empty extent; one beyond it
    // is refused with the size untouched. A source start of 30 leaves 50 - 30 = 20 columns.
    for (const Case& c :
         {Case{220, 300, 0, 0, 50, 40, true, 20, 20}, Case{240, 0, 0, 0, 50, 40, true, 0, 40},
          Case{241, 0, 0, 0, 50, 40, false, 50, 40}, Case{0, 0, 30, 0, 50, 40, true, 20, 40},
          Case{0, 320, 0, 0, 10, 10, true, 10, 0}, Case{0, 0, 0, 41, 10, 10, false, 10, 10}}) {
        // ClipBlit writes to its arguments, so each case is copied and the originals stay for
        // comparison.
        int32_t dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
        EXPECT_EQ(ClipBlit(src, &dst, dx, dy, sx, sy, w, h), c.ok) << c.dx << "," << c.dy;
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
        // Clipping on the right and bottom only shrinks the size and never moves a position.
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(sx, c.sx);
    }
}

TEST_F(Clip, NoDestinationLeavesTheSizeAlone) {
    int32_t dx = 0, dy = 0, sx = 0, sy = 0, w = 9, h = 8;
    EXPECT_FALSE(ClipBlit(src, nullptr, dx, dy, sx, sy, w, h));
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 8);
}

TEST_F(Clip, NegativePositionsMoveTheOtherPositionAndShrinkTheRectangle) {
    // Five columns lie left of the destination, so sx moves from 2 to 7 and w drops from 20 to 15.
    // Likewise seven rows above it give sy 7 and h 13.
    int32_t dx = -5, dy = -7, sx = 2, sy = 0, w = 20, h = 20;
    ASSERT_TRUE(ClipBlit(src, &dst, dx, dy, sx, sy, w, h));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(sx, 7);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(sy, 7);
    EXPECT_EQ(h, 13);

    // The source start is 30 columns too far left, so dx becomes 10 + 30 = 40 and w falls to 20 -
    // 30 = -10 or below. The call still succeeds, so whoever draws next must treat such a width as
    // empty.
    dx = 10, dy = 10, sx = -30, sy = -50, w = 20, h = 60;
    ASSERT_TRUE(ClipBlit(src, &dst, dx, dy, sx, sy, w, h));
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(dx, 40);
    EXPECT_LE(w, 0);  // nothing left of the source row
    EXPECT_EQ(sy, 0);
    EXPECT_EQ(dy, 60);
    EXPECT_EQ(h, 10);
}

TEST_F(Clip, SurfacesWithoutPixelsAreNeverDrawn) {
    // Release keeps the 50 x 40 size, so the rectangle itself would pass and only the missing
    // pixels lead to the refusal.
    Release(src);
    int32_t dx = 0, dy = 0, sx = 0, sy = 0, w = 10, h = 10;
    EXPECT_FALSE(ClipBlit(src, &dst, dx, dy, sx, sy, w, h));
}

TEST(FillRectClipped, ClipsRightEdgeAndRefusesBeyondIt) {
    Surface s;
    ASSERT_TRUE(Create(s, 240, 320, PixelFormat::Rgb565));
    ASSERT_TRUE(FillRectClipped(s, 0, 0, 240, 320, 0, 0, 0));
    ASSERT_TRUE(FillRectClipped(s, 230, 0, 50, 1, 255, 0, 0));
    // The stride counts bytes, so the row offset is added before the cast to 16-bit pixels.
    auto px = [&](int x, int y) { return reinterpret_cast<uint16_t*>(s.pixels + y * s.stride)[x]; };
    EXPECT_EQ(px(229, 0), 0);
    EXPECT_EQ(px(230, 0), 0xF800);
    EXPECT_EQ(px(239, 0), 0xF800);
    EXPECT_EQ(px(0, 1), 0);  // the clipped row did not run into the next
    EXPECT_FALSE(FillRectClipped(s, 241, 0, 5, 5, 1, 1, 1));
    // With no padding, a pixel written at x = 240 would land on (0, 1), which is why that one is
    // checked next.
    EXPECT_TRUE(FillRectClipped(s, 240, 0, 5, 5, 255, 255, 255));
    EXPECT_EQ(px(0, 1), 0);
}

}  // namespace
}  // namespace bonko
