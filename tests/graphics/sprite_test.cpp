// Sprites, the rising and fading hit sprite, and digit strips: what they draw and the rectangles
// they report.
#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/screen.h"
#include "tests/graphics/pixels.h"

namespace bonko {
namespace {

using test::Get;
using test::Set;

// Draws sprites, fading pop-ups and digit strips into a small Rgb565 surface, then reads pixels
// back and checks the reported rectangles. The screen fixtures start from black and the images
// avoid the value 0, so a non-zero pixel means something was drawn there. SetImage comes before a
// sprite's draw because it supplies the size and puts the key on the image; a pop-up goes through
// Start and Update before Draw. Reported rectangles have exclusive right and bottom edges and are
// not clipped to the screen.
constexpr uint16_t kGreen = 0x07E0;  // the key of every image here, in Rgb565

// An image of w x h pixels, each (x + 1) | (y + 1) << 8 unless the key is asked for.
void MakeImage(Surface& s, int w, int h, bool keyAtOrigin = false) {
    // ASSERT macros need a function returning void, so Images(), which returns a reference, can
    // only build its surfaces through a helper like this.
    ASSERT_TRUE(Create(s, w, h, PixelFormat::Rgb565));
    // The widest pattern image is 44 pixels, so x + 1 never reaches 0xE0, the low byte of the key,
    // and no pattern pixel is skipped by accident.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(s, x, y, uint32_t((x + 1) | (y + 1) << 8));
    if (keyAtOrigin) Set(s, 0, 0, kGreen);
}

class Screen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Create(screen, kScreenWidth, kScreenHeight, PixelFormat::Rgb565));
        // CountDrawn and the blend results both rely on a black start.
        ASSERT_TRUE(screen.ops->FillRect(screen, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0));
    }
    // Counts pixels that are no longer black; a drawn pixel of value 0 would be missed, so test
    // images must not contain one.
    int CountDrawn() const {
        int n = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                n += Get(screen, x, y) != 0;
        return n;
    }
    Surface screen;
};

TEST_F(Screen, SpriteDrawsKeyedAndReportsItsUnclippedRectangle) {
    Surface image;
    MakeImage(image, 40, 30, true);
    Sprite sprite;
    // The size before any image is set; SetImage replaces it with the image's own.
    EXPECT_EQ(sprite.width, 50);
    EXPECT_EQ(sprite.height, 50);
    sprite.SetImage(&image, 0, 255, 0);
    EXPECT_EQ(sprite.width, 40);
    EXPECT_EQ(sprite.height, 30);
    sprite.x = 220;
    sprite.y = 300;
    ScreenRect rect;
    sprite.Draw(&screen, &rect);
    EXPECT_EQ(rect, (ScreenRect{220, 300, 260, 330}));
    EXPECT_EQ(CountDrawn(), 20 * 20 - 1);  // clipped to 20 x 20, the key pixel left out
    EXPECT_EQ(Get(screen, 220, 300), 0u);
    // The last visible pixel is image pixel (19, 19), which holds 20 | 20 << 8.
    EXPECT_EQ(Get(screen, 239, 319), uint32_t(20 | 20 << 8));

    sprite.x = 10;
    sprite.y = 10;
    sprite.Draw(&screen, nullptr);  // no rectangle asked for
    EXPECT_EQ(Get(screen, 49, 39), uint32_t(40 | 30 << 8));
    EXPECT_EQ(Get(screen, 50, 39), 0u);
}

TEST_F(Screen, SpriteWithoutAnImageDrawsNothingAndLeavesTheRectangle) {
    Sprite sprite;
    // Arbitrary values that a draw without an image must leave as they are.
    ScreenRect rect{1, 2, 3, 4};
    sprite.Draw(&screen, &rect);
    sprite.DrawAlpha(&screen, &rect, 128);
    EXPECT_EQ(rect, (ScreenRect{1, 2, 3, 4}));
    EXPECT_EQ(CountDrawn(), 0);
}

TEST_F(Screen, SpriteBeyondTheScreenIsSkippedButStillReported) {
    Surface image;
    MakeImage(image, 10, 10);
    Sprite sprite;
    sprite.SetImage(&image, 0, 255, 0);
    // One past the edge position 240, so the blit is refused, yet the rectangle still follows from
    // position and size: 241 + 10 = 251.
    sprite.x = 241;
    sprite.y = 5;
    ScreenRect rect;
    sprite.Draw(&screen, &rect);
    EXPECT_EQ(rect, (ScreenRect{241, 5, 251, 15}));
    EXPECT_EQ(CountDrawn(), 0);
}

TEST(Sprite, TheKeyBelongsToTheSharedSurface) {
    Surface image;
    MakeImage(image, 4, 4);
    Sprite a, b;
    a.SetImage(&image, 0, 255, 0);
    // The key is stored on the image, so this also changes what sprite a leaves out: the last
    // SetImage wins for both.
    b.SetImage(&image, 0, 0, 0);
    EXPECT_EQ(image.keyPacked, 0x0000);
    a.SetImage(&image, 255, 255, 255);
    EXPECT_EQ(image.keyPacked, 0xFFFF);
}

TEST_F(Screen, DrawAlphaBlendsThroughBlitKeyedAlpha) {
    Surface image;
    ASSERT_TRUE(Create(image, 2, 1, PixelFormat::Rgb565));
    Set(image, 0, 0, 0xFFFF);
    Set(image, 1, 0, kGreen);
    Sprite sprite;
    sprite.SetImage(&image, 0, 255, 0);
    sprite.x = 3;
    sprite.y = 4;
    ScreenRect rect;
    sprite.DrawAlpha(&screen, &rect, 128);
    // White unpacks to 248, 252, 248; times 128 / 255 that is 124, 126, 124, which packs to 15,
    // 31, 15.
    EXPECT_EQ(Get(screen, 3, 4), 0x7BEFu);  // white at alpha 128 over black
    EXPECT_EQ(Get(screen, 4, 4), 0u);       // key
    EXPECT_EQ(rect, (ScreenRect{3, 4, 5, 5}));
}

TEST(BlitKeyedAlpha, RefusesWhatClippingRefuses) {
    Surface image, screen;
    MakeImage(image, 4, 4);
    ASSERT_TRUE(Create(screen, 8, 8, PixelFormat::Rgb565));
    EXPECT_FALSE(BlitKeyedAlpha(image, nullptr, 0, 0, 0, 0, 4, 4, 200));
    // A start at 9 lies beyond the width of 8 and is refused, while 8 itself is accepted with an
    // empty width.
    EXPECT_FALSE(BlitKeyedAlpha(image, &screen, 9, 0, 0, 0, 4, 4, 200));
    EXPECT_TRUE(BlitKeyedAlpha(image, &screen, 8, 0, 0, 0, 4, 4, 200));  // at the edge: nothing to draw
    EXPECT_TRUE(BlitKeyedAlpha(image, &screen, 6, 6, 0, 0, 4, 4, 200));
}

const FloatingSpriteImages& Images() {
    static Surface stars, doubled;
    static FloatingSpriteImages images{&stars, &doubled};
    // The statics are built on the first call and shared by later tests, so pointers kept by a
    // pop-up stay valid. Start sets their key, so a test must not count on an unset one.
    if (!stars.HasPixels()) {
        MakeImage(stars, 30, 20);
        MakeImage(doubled, 44, 12);
    }
    return images;
}

TEST(FloatingSprite, RisesFortyPixelsAndFadesOutOverOneSecond) {
    FloatingSprite popup;
    EXPECT_FALSE(popup.Live());
    // The position is packed with x in the low 16 bits and y in the high 16.
    popup.Start(uint32_t(100) | uint32_t(80) << 16, false, Images());
    EXPECT_EQ(popup.image, Images().stars);
    EXPECT_EQ(Images().stars->keyPacked, kGreen);
    EXPECT_EQ(popup.width, 30);
    EXPECT_EQ(popup.life, 1000);

    // Rise is 25 * 40 / 1000 = 1 pixel, so y goes from 80 to 79. Alpha follows the life left: 255
    // * 975 / 1000 = 248.6, rounded to 249.
    popup.Update(25);
    EXPECT_EQ(popup.life, 975);
    EXPECT_EQ(popup.x, 115);
    EXPECT_EQ(popup.y, 79);
    EXPECT_EQ(popup.alpha, 249);

    popup.Update(475);  // 500 ms in all
    EXPECT_EQ(popup.y, 60);
    EXPECT_EQ(popup.alpha, 128);

    popup.Update(499);
    EXPECT_EQ(popup.life, 1);
    EXPECT_EQ(popup.y, 41);  // 999 * 40 / 1000 = 39 pixels up
    // The update that ends the life does not move the sprite: a full 40 pixels would give y = 40.
    // Alpha had already rounded to 0 with 1 ms left.
    popup.Update(1);
    EXPECT_EQ(popup.life, 0);
    EXPECT_FALSE(popup.Live());
    EXPECT_EQ(popup.y, 41);  // the last position and alpha stay
    EXPECT_EQ(popup.alpha, 0);
}

TEST(FloatingSprite, FirstUpdateOfZeroGivesFullOpacity) {
    FloatingSprite popup;
    popup.Start(uint32_t(10) | uint32_t(20) << 16, true, Images());
    EXPECT_EQ(popup.image, Images().doubledText);
    // The offset is 15 here too, although this image is 44 wide and the other 30, so it is not
    // half the width.
    EXPECT_EQ(popup.x, 25);
    // Spends no life but still works out alpha and position from the full 1000 ms.
    popup.Update(0);
    EXPECT_EQ(popup.life, 1000);
    EXPECT_EQ(popup.alpha, 255);
    EXPECT_EQ(popup.y, 20);
}

TEST(FloatingSprite, StartOnALiveSpriteRestartsIt) {
    FloatingSprite popup;
    popup.Start(uint32_t(50) | uint32_t(200) << 16, false, Images());
    popup.Update(600);
    popup.Start(uint32_t(60) | uint32_t(100) << 16, false, Images());
    // The first run had risen 600 * 40 / 1000 = 24 pixels; a rise carried over would put the next
    // y well above 99.
    EXPECT_EQ(popup.life, 1000);
    EXPECT_EQ(popup.rise, 0);
    popup.Update(25);
    EXPECT_EQ(popup.x, 75);
    EXPECT_EQ(popup.y, 99);
}

TEST(FloatingSprite, PositionHalvesAreSigned16Bit) {
    FloatingSprite popup;
    popup.Start(0xFFF0FFFBu, false, Images());  // x = -5, y = -16
    // -5 + 15 = 10; read as unsigned, the low half would be 65531.
    EXPECT_EQ(popup.x, 10);
    EXPECT_EQ(popup.y, -16);
    popup.Update(100);
    EXPECT_EQ(popup.y, -20);
}

TEST_F(Screen, FloatingSpriteDrawsOnlyWhileLive) {
    FloatingSprite popup;
    ScreenRect rect{7, 7, 7, 7};
    popup.Draw(&screen, &rect);  // idle: nothing, not even before any Start
    EXPECT_EQ(CountDrawn(), 0);
    popup.Start(uint32_t(100) | uint32_t(80) << 16, false, Images());
    // Brings alpha to 255 without using up life, so the draw below can be compared with the image
    // itself.
    popup.Update(0);
    popup.Draw(&screen, &rect);
    EXPECT_EQ(rect, (ScreenRect{115, 80, 145, 100}));
    EXPECT_EQ(Get(screen, 115, 80), Get(*Images().stars, 0, 0));  // alpha 255 draws the image as it is
    ASSERT_TRUE(screen.ops->FillRect(screen, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0));
    popup.Update(1000);
    // The earlier draw filled the rectangle, so it is reset to show that a dead sprite does not
    // write it.
    rect = {7, 7, 7, 7};
    popup.Draw(&screen, &rect);
    EXPECT_EQ(CountDrawn(), 0);
    EXPECT_EQ(rect, (ScreenRect{7, 7, 7, 7}));
}

// A strip of ten 12-pixel glyphs; glyph d's pixels hold d + 1, its last column is the key.
class Digits : public Screen {
  protected:
    void SetUp() override {
        // This override replaces the base SetUp, so the screen exists only if it is called here.
        Screen::SetUp();
        ASSERT_TRUE(Create(strip, 120, 14, PixelFormat::Rgb565));
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 120; ++x)
                Set(strip, x, y, x % 12 == 11 ? kGreen : uint32_t(x / 12 + 1));
        // Must pack to kGreen, or the last column of each glyph would be drawn. Storing d + 1
        // keeps digit 0 apart from the black screen.
        SetKeyColour(strip, 0, 255, 0);
        digits.image = &strip;
    }
    // The digit drawn at (x, y), or -1 for none.
    int DigitAt(int x, int y) const {
        const uint32_t v = Get(screen, x, y);
        return v == 0 ? -1 : int(v) - 1;
    }
    Surface strip;
    DigitStrip digits;
};

TEST_F(Digits, ZeroIsOneGlyph) {
    ScreenRect rect;
    digits.DrawNumber(&screen, 96, 277, 0, &rect);
    // The rectangle counts the 13-pixel advance, not the 12-pixel glyph: 96 + 13 = 109.
    EXPECT_EQ(rect, (ScreenRect{96, 277, 109, 291}));
    EXPECT_EQ(DigitAt(96, 277), 0);
    EXPECT_EQ(DigitAt(106, 290), 0);
    EXPECT_EQ(DigitAt(107, 277), -1);  // the glyph's key column
    EXPECT_EQ(CountDrawn(), 11 * 14);
}

TEST_F(Digits, GlyphsAdvanceThirteenPixels) {
    ScreenRect rect;
    // The pen stands at 10, 23 and 36, and ends at 10 + 3 * 13 = 49.
    digits.DrawNumber(&screen, 10, 20, 205, &rect);
    EXPECT_EQ(DigitAt(10, 20), 2);
    EXPECT_EQ(DigitAt(23, 20), 0);
    EXPECT_EQ(DigitAt(36, 20), 5);  // glyph 5 comes from source x 60
    EXPECT_EQ(rect, (ScreenRect{10, 20, 49, 34}));
    EXPECT_EQ(digits.glyphs[5].x, 60);
}

TEST_F(Digits, TheBoundIsAMillionInclusive) {
    ScreenRect rect;
    digits.DrawNumber(&screen, 0, 0, 1000000, &rect);
    // Seven digits of 13 pixels give 91, with the last one starting at 78.
    EXPECT_EQ(rect.right, 91);
    EXPECT_EQ(DigitAt(0, 0), 1);
    EXPECT_EQ(DigitAt(78, 0), 0);
    // Values just outside each end of the range and the extremes of the type; each must leave both
    // screen and rectangle alone.
    for (int32_t value : {1000001, -1, INT32_MIN, INT32_MAX}) {
        ASSERT_TRUE(screen.ops->FillRect(screen, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0));
        rect = {1, 2, 3, 4};
        digits.DrawNumber(&screen, 0, 0, value, &rect);
        EXPECT_EQ(rect, (ScreenRect{1, 2, 3, 4})) << value;
        EXPECT_EQ(CountDrawn(), 0) << value;
    }
}

TEST_F(Digits, GlyphsAtTheRightEdgeAreClippedOrSkippedAndThePenStillAdvances) {
    ScreenRect rect;
    // Glyphs start at 220, 233, 246, 259 and 272. The second keeps columns 233 to 239, and the
    // rectangle still ends at 220 + 5 * 13 = 285.
    digits.DrawNumber(&screen, 220, 0, 12345, &rect);
    EXPECT_EQ(DigitAt(220, 0), 1);
    EXPECT_EQ(DigitAt(233, 0), 2);  // clipped to 7 columns
    EXPECT_EQ(DigitAt(239, 0), 2);
    EXPECT_EQ(CountDrawn(), (11 + 7) * 14);  // 3, 4, 5 start beyond the edge
    EXPECT_EQ(rect, (ScreenRect{220, 0, 285, 14}));
}

TEST_F(Digits, WithoutAnImageNothingIsDrawn) {
    digits.image = nullptr;
    ScreenRect rect{5, 5, 5, 5};
    digits.DrawNumber(&screen, 0, 0, 42, &rect);
    EXPECT_EQ(rect, (ScreenRect{5, 5, 5, 5}));
}

}  // namespace
}  // namespace bonko
