// The drawing operations installed on surfaces: key handling, exact rectangles, fills, the blend
// formulas and the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/surface.h"
#include "tests/graphics/pixels.h"

namespace bonko {
namespace {

using test::Get;
using test::MakeRow;
using test::Packed;
using test::Row;
using test::Set;

using Pixels = std::vector<uint32_t>;

// Calls the drawing operations through the table each surface carries, mostly on surfaces one row
// high, and compares the resulting row with values worked out by hand. The operations return false
// when a surface or its pixels or alpha plane are missing, and true when there is simply nothing
// to draw, so a true result alone does not prove that pixels changed. The key is packed for the
// surface's format, so tests build the surface before setting the key. Destination pixels around
// the rectangle hold known values, which exposes writes outside it.
TEST(CopyKeyed, SkipsKeyPixelsForEveryAlignmentOfSourceAndDestination) {
    for (PixelFormat f : test::k16BitFormats) {
        // White serves as a drawn pixel with all colour bits set, so it differs from the green key
        // in red and blue only.
        const uint32_t key = Pack16(f, 0, 255, 0), white = Pack16(f, 255, 255, 255);
        // Offsets 0 ... 3 pixels give row starts aligned, 2 bytes past, and both mixed.
        for (int sx = 0; sx < 4; ++sx) {
            for (int dx = 0; dx < 4; ++dx) {
                Surface src, dst;
                MakeRow(src, f, {9, 9, 9, 9, 9, 9, 9, 9});
                MakeRow(dst, f, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6});  // both strides multiples of 4
                SetKeyColour(src, 0, 255, 0);
                // The key appears alone and as a run of two, next to drawn pixels on either side,
                // so the offsets shift these groups across 4-byte boundaries in different ways.
                const Pixels from = {key, 7, key, key, white}, onto = {1, 2, 3, 4, 5};
                for (int j = 0; j < 5; ++j)
                    Set(src, sx + j, 0, from[j]), Set(dst, dx + j, 0, onto[j]);
                ASSERT_TRUE(src.ops->CopyKeyed(src, &dst, dx, 0, sx, 0, 5, 1));
                // Starts from the untouched border value 6; key positions keep what lay below.
                // With dx 2 the row becomes 6, 6, 1, 7, 3, 4, white, 6, 6, 6.
                Pixels want(10, 6);
                const Pixels drawn = {1, 7, 3, 4, white};
                for (int j = 0; j < 5; ++j)
                    want[dx + j] = drawn[j];
                EXPECT_EQ(Row(dst, 0), want) << "format " << int(f) << " sx " << sx << " dx " << dx;
            }
        }
    }
}

TEST(CopyKeyed, Rgb888ComparesAllThreeComponents) {
    Surface src, dst;
    const uint32_t red = Packed(PixelFormat::Rgb888, 255, 0, 0),
                   blue = Packed(PixelFormat::Rgb888, 0, 0, 255);
    // Differs from the key by 1 in blue alone, so a comparison that left out blue would wrongly
    // skip it.
    const uint32_t nearRed = Packed(PixelFormat::Rgb888, 255, 0, 1);
    MakeRow(src, PixelFormat::Rgb888, {red, blue, nearRed});
    MakeRow(dst, PixelFormat::Rgb888, {1, 2, 3});
    SetKeyColour(src, 255, 0, 0);
    ASSERT_TRUE(src.ops->CopyKeyed(src, &dst, 0, 0, 0, 0, 3, 1));
    EXPECT_EQ(Row(dst, 0), (Pixels{1, blue, nearRed}));
    // Pixel 1 starts at byte 3, since a pixel takes three bytes.
    EXPECT_EQ(dst.pixels[3], 255);  // blue's bytes in memory order blue, green, red
}

TEST(Copy, BothCopiesWriteExactlyTheRectangle) {
    for (PixelFormat f : test::kAllFormats) {
        for (bool keyed : {false, true}) {
            // An odd and an even width, so that 16-bit rows end both with and without a single
            // pixel left over.
            for (int w : {3, 4}) {
                for (int start : {0, 1}) {  // 16-bit rows aligned, or both 2 bytes past
                    Surface src, dst;
                    MakeRow(src, f, {11, 12, 13, 14, 15, 16, 17});
                    MakeRow(dst, f, {1, 2, 3, 4, 5, 6, 7});
                    // No source value equals white in these formats, so the keyed copy must give
                    // the same row as the plain one.
                    SetKeyColour(src, 255, 255, 255);
                    // Both entries have the same signature, which lets one pointer stand for
                    // either.
                    auto op = keyed ? src.ops->CopyKeyed : src.ops->Copy;
                    ASSERT_TRUE(op(src, &dst, start, 0, start, 0, w, 1));
                    Pixels want = {1, 2, 3, 4, 5, 6, 7};
                    // Source and destination start at the same column, so column j receives 11 +
                    // j. With start 1 and width 3 the row is 1, 12, 13, 14, 5, 6, 7.
                    for (int j = start; j < start + w; ++j)
                        want[j] = 11 + j;
                    EXPECT_EQ(Row(dst, 0), want) << int(f) << (keyed ? " keyed" : "") << " w " << w;
                }
            }
        }
    }
}

// Every entry that takes a source and a destination, called alike.
struct TwoSurfaceOp {
    // Printed on failure, since the loop runs the same checks for all entries.
    const char* name;
    // Lambdas without captures convert to this plain pointer. Positions are fixed at 0, leaving
    // size and surfaces as the only things that vary.
    bool (*call)(const Surface& src, Surface* dst, int32_t w, int32_t h);
};
// Each entry passes a mode its operation accepts, so a row left unchanged is due to the empty size
// and not to an ignored mode.
const TwoSurfaceOp kTwoSurfaceOps[] = {
    {"Copy",
     [](const Surface& s, Surface* d, int32_t w, int32_t h) { return s.ops->Copy(s, d, 0, 0, 0, 0, w, h); }},
    {"CopyKeyed", [](const Surface& s, Surface* d, int32_t w,
                     int32_t h) { return s.ops->CopyKeyed(s, d, 0, 0, 0, 0, w, h); }},
    {"Blend", [](const Surface& s, Surface* d, int32_t w,
                 int32_t h) { return s.ops->Blend(s, BlendMode::Add, d, 0, 0, 0, 0, w, h); }},
    {"BlendAlpha", [](const Surface& s, Surface* d, int32_t w,
                      int32_t h) { return s.ops->BlendAlpha(s, BlendMode::Alpha, d, 0, 0, 0, 0, w, h, 99); }},
    {"BlendKeyed", [](const Surface& s, Surface* d, int32_t w,
                      int32_t h) { return s.ops->BlendKeyed(s, BlendMode::AddKeyed, d, 0, 0, 0, 0, w, h); }},
    {"BlendKeyedAlpha",
     [](const Surface& s, Surface* d, int32_t w, int32_t h) {
         return s.ops->BlendKeyedAlpha(s, BlendMode::AlphaKeyed, d, 0, 0, 0, 0, w, h, 99);
     }},
    {"BlendAlphaPlane",
     [](const Surface& s, Surface* d, int32_t w, int32_t h) {
         // Needs an alpha plane on the source, which the test supplies for all entries alike.
         return s.ops->BlendAlphaPlane(s, BlendMode::AlphaPlane, d, 0, 0, 0, 0, w, h);
     }},
};

TEST(SurfaceOps, EmptyRectanglesDrawNothingAndMissingSurfacesAreRefused) {
    // Non-zero alphas, so that a plane blend running by mistake would show in the destination.
    const uint8_t plane[4] = {200, 200, 200, 200};
    for (PixelFormat f : test::kAllFormats) {
        for (const TwoSurfaceOp& op : kTwoSurfaceOps) {
            Surface src, dst;
            MakeRow(src, f, {0x123, 0x456, 0x789, 0xABC});
            MakeRow(dst, f, {1, 2, 3, 4});
            src.alphaPlane = plane;
            src.alphaStride = 4;
            // Zero and negative sizes both count as empty, and that is success. Clipping can hand
            // over a negative width, so the operations must cope with one.
            for (auto [w, h] : {std::pair{0, 1}, {4, 0}, {-3, 1}, {4, -1}}) {
                EXPECT_TRUE(op.call(src, &dst, w, h)) << op.name;
                EXPECT_EQ(Row(dst, 0), (Pixels{1, 2, 3, 4})) << op.name;
            }
            EXPECT_FALSE(op.call(src, nullptr, 4, 1)) << op.name;
            // A surface without pixels is refused rather than read or written.
            Surface empty;
            // Gives the surface operations and a format but no pixels. Size, stride and plane are
            // then filled in, so the missing pixels are the only reason left to refuse it.
            SetFormat(empty, f);
            empty.width = empty.height = 4;
            empty.stride = 4 * BytesPerPixel(f);
            empty.alphaPlane = plane;
            EXPECT_FALSE(op.call(src, &empty, 4, 1)) << op.name;
            // The same surface as source; the call goes through its own table, which SetFormat has
            // installed.
            EXPECT_FALSE(op.call(empty, &dst, 4, 1)) << op.name;
            EXPECT_EQ(Row(dst, 0), (Pixels{1, 2, 3, 4})) << op.name;
        }
        // Fill and tint take a single surface and so do not fit the table above.
        Surface empty;
        SetFormat(empty, f);
        EXPECT_FALSE(empty.ops->FillRect(empty, 0, 0, 1, 1, 1, 2, 3));
        EXPECT_FALSE(empty.ops->TintRect(empty, 0, 0, 1, 1, 1, 2, 3, 4));
    }
}

TEST(FillRect, PacksTheColourOfEachFormat) {
    for (PixelFormat f : test::kAllFormats) {
        Surface s;
        MakeRow(s, f, {1, 2, 3, 4, 5});
        // Covers columns 1 to 3; the 1 and 5 at the ends must survive.
        ASSERT_TRUE(s.ops->FillRect(s, 1, 0, 3, 1, 255, 0, 0));
        const uint32_t red = Packed(f, 255, 0, 0);
        EXPECT_EQ(Row(s, 0), (Pixels{1, red, red, red, 5})) << int(f);
    }
    EXPECT_EQ(Packed(PixelFormat::Rgb565, 255, 0, 0), 0xF800u);
    Surface s;
    MakeRow(s, PixelFormat::Rgb888, {0});
    ASSERT_TRUE(s.ops->FillRect(s, 0, 0, 1, 1, 1, 2, 3));
    // Blue comes first in memory, so the arguments 1, 2, 3 appear in reverse.
    EXPECT_EQ(s.pixels[0], 3);
    EXPECT_EQ(s.pixels[1], 2);
    EXPECT_EQ(s.pixels[2], 1);
}

TEST(FillRect, RowsOfAnOddWidthSurfaceAlternateTheirAlignment) {
    for (PixelFormat f : test::k16BitFormats) {
        Surface s;
        ASSERT_TRUE(Create(s, 5, 4, f));  // stride 10: every other row starts 2 bytes past
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                Set(s, x, y, 7);
        for (int x0 = 0; x0 < 2; ++x0) {
            // The widest fill ends at column 3, which leaves column 4 as a guard on the right;
            // rows 0 and 3 guard above and below.
            for (int w = 1; w <= 4 - x0; ++w) {
                ASSERT_TRUE(s.ops->FillRect(s, x0, 1, w, 2, 0, 0, 255));
                const uint32_t blue = Pack16(f, 0, 0, 255);
                // Checks the whole surface and not just the filled part, so that a stray write
                // into a neighbouring row is found.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 5; ++x)
                        EXPECT_EQ(Get(s, x, y), (y == 1 || y == 2) && x >= x0 && x < x0 + w ? blue : 7u)
                            << int(f) << " at " << x << "," << y << " x0 " << x0 << " w " << w;
                // Also runs a fill over the full odd width, whose second row starts right where
                // the first one ends.
                ASSERT_TRUE(s.ops->FillRect(s, 0, 1, 5, 2, 0, 0, 0));
                // Puts 7 back into both rows; otherwise pixels from this fill could hide what the
                // next one misses or overruns.
                for (int y = 1; y < 3; ++y)
                    for (int x = 0; x < 5; ++x)
                        Set(s, x, y, 7);
            }
        }
    }
}

// One blend of one source pixel onto one destination pixel.
uint32_t BlendOne(PixelFormat f, BlendMode mode, uint32_t d, uint32_t s, uint8_t alpha = 0) {
    // Builds two single-pixel surfaces, picks the operation that accepts the mode, and returns the
    // destination pixel. The alpha argument matters only for the Alpha and AddScaled modes and
    // their keyed forms.
    Surface src, dst;
    MakeRow(src, f, {s});
    MakeRow(dst, f, {d});
    SetKeyColour(src, 1, 2, 3);  // a key none of the cases uses
    // Stays false for a mode without a case, such as the alpha plane ones, so that calling this
    // with one fails the test.
    bool ok = false;
    switch (mode) {
        case BlendMode::Add:
        case BlendMode::Subtract:
        case BlendMode::Multiply:
            ok = src.ops->Blend(src, mode, &dst, 0, 0, 0, 0, 1, 1);
            break;
        case BlendMode::AddKeyed:
        case BlendMode::SubtractKeyed:
        case BlendMode::MultiplyKeyed:
            ok = src.ops->BlendKeyed(src, mode, &dst, 0, 0, 0, 0, 1, 1);
            break;
        case BlendMode::Alpha:
        case BlendMode::AddScaled:
            ok = src.ops->BlendAlpha(src, mode, &dst, 0, 0, 0, 0, 1, 1, alpha);
            break;
        case BlendMode::AlphaKeyed:
        case BlendMode::AddScaledKeyed:
            ok = src.ops->BlendKeyedAlpha(src, mode, &dst, 0, 0, 0, 0, 1, 1, alpha);
            break;
        default:
            break;
    }
    // EXPECT and not ASSERT, because this function returns a value.
    EXPECT_TRUE(ok);
    return Get(dst, 0, 0);
}

TEST(Blend, FormulasOfTheModes) {
    constexpr PixelFormat k565 = PixelFormat::Rgb565, k888 = PixelFormat::Rgb888;
    struct Case {
        PixelFormat f;
        BlendMode mode;
        // Destination first, then source, in the order BlendOne takes them.
        uint32_t d, s;
        uint8_t alpha;
        uint32_t want;
    };
    // In Rgb565, 0x8410 unpacks to 128, 128, 128. White times white is not white there, because
    // unpacking leaves the low bits zero: 248 * 248 / 255 = 241. The last case would reach 240 +
    // 51 = 291 and stops at 255.
    const Case cases[] = {
        {k565, BlendMode::Add, 0x8410, 0x8410, 0, 0xFFFF},  // 128 + 128 saturates
        {k565, BlendMode::Subtract, 0x8410, 0x8410, 0, 0x0000},
        {k565, BlendMode::AddKeyed, 0x8410, 0x8410, 0, 0xFFFF},
        {k888, BlendMode::Multiply, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF},
        {k888, BlendMode::Multiply, 0x808080, 0x808080, 0, 0x404040},  // 128 * 128 / 255 = 64
        {k565, BlendMode::Multiply, 0xFFFF, 0xFFFF, 0, 0xF7DE},        // 248, 252, 248 -> 241, 249, 241
        {k565, BlendMode::AlphaKeyed, 0x0000, 0xFFFF, 128, 0x7BEF},    // 124, 126, 124
        {k565, BlendMode::Alpha, 0x0000, 0xFFFF, 128, 0x7BEF},
        {k888, BlendMode::AlphaKeyed, 0x000000, 0xFFFFFF, 128, 0x808080},
        {k888, BlendMode::AddScaled, 0x101010, 0xFFFFFF, 51, 0x434343},  // 16 + 255 * 51 / 255
        {k888, BlendMode::AddScaledKeyed, 0xF0F0F0, 0xFFFFFF, 51, 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendOne(c.f, c.mode, c.d, c.s, c.alpha), c.want)
            << "format " << int(c.f) << " mode " << int(c.mode);
}

TEST(Blend, ModesAnOperationDoesNotAcceptDrawNothing) {
    for (PixelFormat f : test::kAllFormats) {
        Surface src, dst;
        MakeRow(src, f, {0x123});
        MakeRow(dst, f, {0x456});
        // Present so that the plane operation gets as far as looking at the mode instead of
        // refusing the source.
        const uint8_t plane[1] = {128};
        src.alphaPlane = plane;
        src.alphaStride = 1;
        // Keyed and plain modes are not interchangeable: a mode meant for another operation
        // returns true and leaves the pixel alone, so a wrong pairing gives no error to its
        // caller.
        EXPECT_TRUE(src.ops->Blend(src, BlendMode::AddKeyed, &dst, 0, 0, 0, 0, 1, 1));
        EXPECT_TRUE(src.ops->BlendKeyed(src, BlendMode::Add, &dst, 0, 0, 0, 0, 1, 1));
        EXPECT_TRUE(src.ops->BlendAlpha(src, BlendMode::AlphaKeyed, &dst, 0, 0, 0, 0, 1, 1, 9));
        EXPECT_TRUE(src.ops->BlendKeyedAlpha(src, BlendMode::Alpha, &dst, 0, 0, 0, 0, 1, 1, 9));
        EXPECT_TRUE(src.ops->BlendAlphaPlane(src, BlendMode::Alpha, &dst, 0, 0, 0, 0, 1, 1));
        EXPECT_EQ(Get(dst, 0, 0), 0x456u) << int(f);
    }
}

TEST(BlendKeyedAlpha, OpaqueEqualsTheKeyedCopyAndTransparentChangesNothing) {
    for (PixelFormat f : test::kAllFormats) {
        const uint32_t key = Packed(f, 0, 255, 0);
        // Keys stand at both ends and at odd and even positions, with runs of one to three drawn
        // pixels between them.
        const std::initializer_list<uint32_t> source = {key,
                                                        Packed(f, 10, 20, 30),
                                                        key,
                                                        Packed(f, 255, 255, 255),
                                                        Packed(f, 200, 100, 0),
                                                        key,
                                                        Packed(f, 1, 2, 3),
                                                        Packed(f, 90, 90, 90),
                                                        Packed(f, 0, 0, 255),
                                                        key};
        const std::initializer_list<uint32_t> below = {
            Packed(f, 5, 6, 7),   Packed(f, 50, 60, 70),    Packed(f, 0, 0, 0), Packed(f, 128, 0, 255),
            Packed(f, 9, 9, 9),   Packed(f, 255, 255, 255), Packed(f, 3, 2, 1), Packed(f, 77, 66, 55),
            Packed(f, 40, 40, 0), Packed(f, 0, 0, 8)};
        Surface src, viaBlend, viaCopy;
        MakeRow(src, f, source);
        SetKeyColour(src, 0, 255, 0);
        MakeRow(viaBlend, f, below);
        MakeRow(viaCopy, f, below);
        // At alpha 255 the destination has no share in the result, so it must match the keyed copy
        // exactly, with no rounding loss.
        ASSERT_TRUE(src.ops->BlendKeyedAlpha(src, BlendMode::AlphaKeyed, &viaBlend, 0, 0, 0, 0, 10, 1, 255));
        ASSERT_TRUE(src.ops->CopyKeyed(src, &viaCopy, 0, 0, 0, 0, 10, 1));
        EXPECT_EQ(Row(viaBlend, 0), Row(viaCopy, 0)) << int(f);

        // The first blend has changed this row, so it is rebuilt before the alpha 0 run.
        MakeRow(viaBlend, f, below);
        ASSERT_TRUE(src.ops->BlendKeyedAlpha(src, BlendMode::AlphaKeyed, &viaBlend, 0, 0, 0, 0, 10, 1, 0));
        EXPECT_EQ(Row(viaBlend, 0), Pixels(below)) << int(f);
    }
}

TEST(BlendKeyed, Rgb888SkipsOnlyTheKeyPixel) {
    Surface src, dst;
    const uint32_t key = Packed(PixelFormat::Rgb888, 9, 8, 7);
    MakeRow(src, PixelFormat::Rgb888, {0x010101, key, 0x010101, 0x010101, 0x010101});
    // Each pixel starts with a different value, so a step of the wrong length after the key would
    // show up as a mismatch.
    MakeRow(dst, PixelFormat::Rgb888, {0x101010, 0x202020, 0x303030, 0x404040, 0x505050});
    SetKeyColour(src, 9, 8, 7);
    ASSERT_TRUE(src.ops->BlendKeyed(src, BlendMode::AddKeyed, &dst, 0, 0, 0, 0, 5, 1));
    EXPECT_EQ(Row(dst, 0), (Pixels{0x111111, 0x202020, 0x313131, 0x414141, 0x515151}));
}

TEST(BlendAlphaPlane, NeedsAPlaneAndReadsOneBytePerPixel) {
    Surface src, dst;
    MakeRow(src, PixelFormat::Rgb888, {0xFFFFFF, 0xFFFFFF});
    MakeRow(dst, PixelFormat::Rgb888, {0, 0});
    // A surface built by MakeRow has no plane yet, which is a refusal and not an empty draw.
    EXPECT_FALSE(src.ops->BlendAlphaPlane(src, BlendMode::AlphaPlane, &dst, 0, 0, 0, 0, 2, 1));
    const uint8_t plane[2] = {0, 51};
    // The surface only points at this local array, which has to stay alive during the calls below.
    src.alphaPlane = plane;
    src.alphaStride = 2;
    ASSERT_TRUE(src.ops->BlendAlphaPlane(src, BlendMode::AlphaPlane, &dst, 0, 0, 0, 0, 2, 1));
    // Alpha 0 keeps black; alpha 51 gives 255 * 51 / 255 = 51, or 0x33.
    EXPECT_EQ(Row(dst, 0), (Pixels{0, 0x333333}));
    // Runs on the result of the previous blend, so the second pixel becomes 51 + 51 = 102, or
    // 0x66.
    ASSERT_TRUE(src.ops->BlendAlphaPlane(src, BlendMode::AddAlphaPlane, &dst, 0, 0, 0, 0, 2, 1));
    EXPECT_EQ(Row(dst, 0), (Pixels{0, 0x666666}));
}

TEST(TintRect, MixesTheColourIn) {
    Surface s;
    MakeRow(s, PixelFormat::Rgb888, {0x000000, 0xFFFFFF, 0x808080});
    // The last argument is the weight of the tint colour, and the pixel keeps the other 204 parts
    // of 255. The rectangle starts at column 1, so the first pixel must stay black.
    ASSERT_TRUE(s.ops->TintRect(s, 1, 0, 2, 1, 255, 0, 0, 51));
    // red: (255 * 51 + 255 * 204) / 255 = 255 and (255 * 51 + 128 * 204) / 255 = 153; others p * 204 / 255
    EXPECT_EQ(Row(s, 0), (Pixels{0x000000, 0xFFCCCC, 0x996666}));
}

}  // namespace
}  // namespace bonko
