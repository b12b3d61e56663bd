// The union copy against copying each rectangle in turn: random sets of overlapping, touching,
// empty and out-of-range rectangles, surfaces of different sizes and formats, lists longer than
// one sweep.
#include "graphics/rect_union.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/graphics/pixels.h"

namespace bonko {
namespace {

void Fill(Surface& s, uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            test::Set(s, x, y, random() & (s.format == PixelFormat::Rgb888 ? 0xFFFFFF : 0xFFFF));
}

std::vector<uint32_t> Pixels(const Surface& s) {
    std::vector<uint32_t> all;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            all.push_back(test::Get(s, x, y));
    return all;
}

// What the game did before: each rectangle through ClipBlit and the format's copy.
void CopyEach(const Surface& source, Surface& target, const std::vector<ScreenRect>& rects) {
    for (const ScreenRect& r : rects) {
        int32_t dx = r.left, dy = r.top, sx = r.left, sy = r.top;
        int32_t w = int32_t(r.right) - r.left, h = int32_t(r.bottom) - r.top;
        if (ClipBlit(source, &target, dx, dy, sx, sy, w, h))
            source.ops->Copy(source, &target, dx, dy, sx, sy, w, h);
    }
}

TEST(CopyRectUnion, PaintsTheSamePixelsAsCopyingEachRectangle) {
    struct Sizes {
        PixelFormat format;
        int sourceWidth, sourceHeight, targetWidth, targetHeight;
    };
    const Sizes cases[] = {
        {PixelFormat::Rgb565, 240, 320, 240, 320}, {PixelFormat::Rgb555, 240, 320, 200, 360},
        {PixelFormat::Rgb444, 101, 77, 131, 61},   {PixelFormat::Rgb888, 240, 320, 240, 320},
        {PixelFormat::Rgb565, 1, 1, 5, 5},
    };
    std::mt19937 random(7);
    for (const Sizes& c : cases)
        for (int trial = 0; trial < 40; ++trial) {
            Surface source, target, expected;
            ASSERT_TRUE(Create(source, c.sourceWidth, c.sourceHeight, c.format));
            ASSERT_TRUE(Create(target, c.targetWidth, c.targetHeight, c.format));
            ASSERT_TRUE(Create(expected, c.targetWidth, c.targetHeight, c.format));
            Fill(source, random());
            const uint32_t seed = random();
            Fill(target, seed);
            Fill(expected, seed);

            // Up to 150 rectangles (more than one sweep), some reaching past the surfaces, some
            // empty or inverted, many sharing edges as the game's row neighbours do.
            std::vector<ScreenRect> rects;
            const int count = int(random() % 150);
            auto coordinate = [&](int extent) { return int16_t(int(random() % (extent + 40)) - 20); };
            for (int i = 0; i < count; ++i) {
                ScreenRect r{coordinate(c.targetWidth), coordinate(c.targetHeight), 0, 0};
                r.right = int16_t(r.left + int(random() % 90) - 5);
                r.bottom = int16_t(r.top + int(random() % 90) - 5);
                if (i > 0 && random() % 3 == 0) {
                    r.left = rects.back().right;  // touches the one before
                    r.top = rects.back().top;
                }
                rects.push_back(r);
            }
            if (trial == 0) rects.push_back({INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX});

            CopyEach(source, expected, rects);
            CopyRectUnion(source, target, rects.data(), rects.size());
            ASSERT_EQ(Pixels(target), Pixels(expected)) << "format " << int(c.format) << ", trial " << trial;
        }
}

TEST(CopyRectUnion, LeavesTheTargetAloneWithoutPixelsOrAcrossFormats) {
    Surface source, target, other;
    ASSERT_TRUE(Create(source, 8, 8, PixelFormat::Rgb565));
    ASSERT_TRUE(Create(target, 8, 8, PixelFormat::Rgb565));
    ASSERT_TRUE(Create(other, 8, 8, PixelFormat::Rgb555));
    Fill(source, 1);
    Fill(target, 2);
    Fill(other, 3);
    const std::vector<uint32_t> before = Pixels(target), otherBefore = Pixels(other);
    const ScreenRect all{0, 0, 8, 8};
    CopyRectUnion(source, other, &all, 1);
    EXPECT_EQ(Pixels(other), otherBefore);
    Surface empty;
    CopyRectUnion(empty, target, &all, 1);
    EXPECT_EQ(Pixels(target), before);
    CopyRectUnion(source, target, &all, 0);
    EXPECT_EQ(Pixels(target), before);
}

// A surface that borrows another's rows, one row further down: the rectangles are copied one by
// one in the order given, as the plain copy walks them.
TEST(CopyRectUnion, SurfacesSharingMemoryCopyInTheGivenOrder) {
    Surface backing, expectedBacking;
    ASSERT_TRUE(Create(backing, 16, 17, PixelFormat::Rgb565));
    ASSERT_TRUE(Create(expectedBacking, 16, 17, PixelFormat::Rgb565));
    Fill(backing, 9);
    Fill(expectedBacking, 9);
    auto view = [](Surface& of, Surface& v, int row) {
        SetFormat(v, of.format);
        v.pixels = of.pixels + row * of.stride;
        v.width = of.width;
        v.height = 16;
        v.stride = of.stride;
    };
    Surface from, to, expectedFrom, expectedTo;
    view(backing, from, 0);
    view(backing, to, 1);
    view(expectedBacking, expectedFrom, 0);
    view(expectedBacking, expectedTo, 1);
    const std::vector<ScreenRect> rects = {{0, 0, 10, 10}, {4, 4, 16, 16}, {2, 8, 6, 12}};
    CopyEach(expectedFrom, expectedTo, rects);
    CopyRectUnion(from, to, rects.data(), rects.size());
    EXPECT_EQ(Pixels(backing), Pixels(expectedBacking));
    for (Surface* s : {&from, &to, &expectedFrom, &expectedTo})
        s->pixels = nullptr;  // borrowed
}

}  // namespace
}  // namespace bonko
