// Presentation: routine choice, formats, refused displays, transfers on displays of every size and
// orientation without a write outside them, view origin, resizing; the memory display's guards.
#include "graphics/presenter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/screen.h"
#include "platform/headless/headless.h"
#include "tests/graphics/pixels.h"
#include "tests/support/fresh_process.h"

namespace bonko {
namespace {

using platform::DisplayProperties;

// Fixture for the tests that present frames. Open configures the headless display, lets
// ChoosePresenter pick a routine, sets up the surfaces and fills the global BackBuffer with a
// pattern computed from position. A test then calls Presenter with the hook and compares the last
// recorded frame, read through Shown, with Pattern at the back buffer position it expects. The
// presenter's state is global, so tests that loop over displays either start a fresh process or
// put size and origin back themselves.
class Present : public test::FreshProcessTest {
  protected:
    // Every frame of every test stays inside the display.
    void TearDown() override {
        EXPECT_EQ(headless::Counters().guardViolations, 0);
        FreshProcessTest::TearDown();
    }

    // Opens a display like the window layer does and fills the back buffer with a pattern that
    // names each pixel's position.
    void Open(DisplayProperties p, PixelFormat format = PixelFormat::Rgb565) {
        // The order matters: the routine and the surfaces are derived from the configured display,
        // and SetUpDisplaySurfaces may rewrite `format`. CreateBackBuffer must therefore come
        // after it, so that the back buffer takes the display's format: a 24-bit display opened
        // with Rgb565 ends up with Rgb888.
        headless::ConfigureDisplay(p);
        ChoosePresenter();
        ASSERT_TRUE(SetUpDisplaySurfaces(format));
        ASSERT_TRUE(CreateBackBuffer(format));
        Fill();
    }
    // Run it again after the back buffer is recreated or resized: Pattern depends on the current
    // format, and rows below the window need values too.
    static void Fill() {
        for (int y = 0; y < BackBuffer.height; ++y)
            for (int x = 0; x < BackBuffer.width; ++x)
                test::Set(BackBuffer, x, y, Pattern(x, y));
    }
    // Distinct in every byte a 24-bit pixel has, and never zero, the value of an untouched pixel.
    static uint32_t Pattern(int x, int y) {
        // The multiplication repeats the number in each byte and the xor mixes the row into the
        // third. For (1, 0) the number is 332, or 0x14C, and the product 0x14D4D4C; 16 bits keep
        // 0x4D4C, and the final | 1 makes that 0x4D4D.
        const uint32_t v = uint32_t(x * 331 + y * 7 + 1) * 0x010101u ^ uint32_t(y << 16);
        return (BackBuffer.format == PixelFormat::Rgb888 ? v & 0xFFFFFF : v & 0xFFFF) | 1;
    }
    // Needs at least one presented frame. The pixel size comes from the back buffer, so it is
    // meaningful only while the back buffer and the display have the same depth. Coordinates are
    // those of the portrait image, also on landscape panels.
    static uint32_t Shown(int x, int y) {
        return headless::PixelOf(headless::PresentedFrames().back(), x, y, BytesPerPixel(BackBuffer.format));
    }
    static int renders;
    // Draws nothing, so the pattern already in the back buffer is what gets presented.
    static bool CountRender(void*, Surface&) {
        ++renders;
        return true;
    }
    RenderHook hook{CountRender, nullptr};
};
// Shared by all tests in the process; a test that checks the count sets it to zero first.
int Present::renders = 0;

TEST_F(Present, RoutineAndFormatFromTheDisplayProperties) {
    struct Case {
        uint32_t flags;
        int32_t xPitch;
        int32_t bits;
        PresentRoutine routine;
        PixelFormat format;
    };
    // Flags alone do not decide: 0x0080 gives PresentDirect at x pitch 2 but PresentPortrait at
    // -2. The last row has no format flag and keeps the format passed in.
    for (const Case& c : {Case{0x0080, 2, 16, PresentDirect, PixelFormat::Rgb565},
                          Case{0x0088, 2, 16, PresentLandscape, PixelFormat::Rgb565},
                          Case{0x0480, 2, 16, PresentPortraitInverted, PixelFormat::Rgb565},
                          Case{0x0488, 2, 16, PresentLandscapeInverted, PixelFormat::Rgb565},
                          Case{0x0080, -2, 16, PresentPortrait, PixelFormat::Rgb565},
                          Case{0x0180, 3, 24, PresentPortrait, PixelFormat::Rgb888},
                          Case{0x0040, 2, 16, PresentDirect, PixelFormat::Rgb555},
                          Case{0x0200, 2, 16, PresentDirect, PixelFormat::Rgb444},
                          Case{0x0000, 2, 16, PresentDirect, PixelFormat::Rgb565}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        // A row pitch of 720 is exactly 240 pixels of 3 bytes; with 2-byte pixels it leaves 240
        // bytes of padding, so the stride check below cannot pass by computing width times pixel
        // size.
        headless::ConfigureDisplay({240, 320, c.xPitch, 720, c.bits, c.flags});
        ChoosePresenter();
        EXPECT_EQ(Presenter, c.routine);
        PixelFormat format = PixelFormat::Rgb565;
        EXPECT_TRUE(SetUpDisplaySurfaces(format));
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(DisplaySurface.format, c.format);
        EXPECT_EQ(DisplaySurface.stride, 720);
    }
}

TEST_F(Present, DisplaysThatCannotBePresentedAreRefusedAndShowNothing) {
    struct Case {
        const char* what;
        DisplayProperties display;
        // The format the caller holds before the call; it matters where the display has no format
        // flag, and must come back unchanged from a refusal.
        PixelFormat current = PixelFormat::Rgb565;
    };
    // The overlap cases have a pitch shorter than the line it steps over: 240 * 2 = 480 against
    // 400, 240 * 3 = 720 against 480, and for the landscape panel 320 * 2 = 640 against 600.
    const Case cases[] = {
        {"8-8-8 flag with 16 bits", {240, 320, 2, 480, 16, 0x0180}},
        {"5-6-5 flag with 24 bits", {240, 320, 3, 720, 24, 0x0080}},
        {"8 bits", {240, 320, 1, 240, 8, 0x0080}},
        {"8 bits, no format flag", {240, 320, 1, 240, 8, 0}},
        {"32 bits", {240, 320, 4, 960, 32, 0x0100}},
        {"no format flag, 16 bits, Rgb888 game", {240, 320, 3, 720, 16, 0}, PixelFormat::Rgb888},
        {"no format flag, not a format", {240, 320, 2, 480, 16, 0}, PixelFormat(3)},
        {"zero width", {0, 320, 2, 480, 16, 0x0080}},
        {"zero height", {240, 0, 2, 480, 16, 0x0080}},
        {"x pitch 1 at 16 bits", {240, 320, 1, 480, 16, 0x0080}},
        {"x pitch 0", {240, 320, 0, 480, 16, 0x0080}},
        {"rows overlap", {240, 320, 2, 400, 16, 0x0080}},
        {"24-bit rows overlap", {240, 320, 3, -480, 24, 0x0100}},
        {"landscape columns overlap", {240, 320, 600, -2, 16, 0x0088}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::ConfigureDisplay(c.display);
        ChoosePresenter();
        PixelFormat format = c.current;
        EXPECT_FALSE(SetUpDisplaySurfaces(format));
        EXPECT_EQ(format, c.current);

        // Even presented regardless, nothing reaches the frame buffer.
        ASSERT_TRUE(CreateBackBuffer(IsPixelFormat(format) ? format : PixelFormat::Rgb565));
        // The pattern has no zero pixel, so a copied pixel would lower the count of zero bytes
        // below.
        Fill();
        // Drops the frames of earlier cases, so that the size check counts this present alone.
        headless::ClearPresentedFrames();
        Presenter(hook);
        ASSERT_EQ(headless::PresentedFrames().size(), 1u);
        const auto& frame = headless::PresentedFrames().back();
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), ptrdiff_t(frame.size()));
        EXPECT_EQ(headless::Counters().guardViolations, 0);
    }
}

// The part of the window a display shows is its own size, at most 240 x 320; the rest of a larger
// frame buffer is left as it was.
TEST_F(Present, EveryRoutineStaysInsideDisplaysOfEverySize) {
    struct Case {
        const char* what;
        DisplayProperties display;
        PresentRoutine routine;
    };
    // Width and height are the portrait image's. On a landscape panel one step in x is a whole
    // panel row, hence x pitch 440 for 220 pixels of 2 bytes, and one step in y is a single pixel.
    const Case cases[] = {
        {"176 x 220 upright", {176, 220, 2, 352, 16, 0x0080}, PresentDirect},
        {"176 x 220 mirrored", {176, 220, -2, 352, 16, 0x0080}, PresentPortrait},
        {"176 x 220 bottom-up rows", {176, 220, 2, -352, 16, 0x0080}, PresentDirect},
        {"176 x 220 inverted", {176, 220, 2, 352, 16, 0x0480}, PresentPortraitInverted},
        {"220 x 176 landscape panel", {176, 220, 440, -2, 16, 0x0088}, PresentLandscape},
        {"220 x 176 inverted landscape", {176, 220, -440, 2, 16, 0x0488}, PresentLandscapeInverted},
        {"176 x 220, 24 bits", {176, 220, 3, 528, 24, 0x0100}, PresentPortrait},
        {"240 x 320 mirrored", {240, 320, -2, 480, 16, 0x0080}, PresentPortrait},
        {"240 x 320, 24 bits, padded rows", {240, 320, 3, 724, 24, 0x0100}, PresentPortrait},
        {"480 x 640 upright", {480, 640, 2, 960, 16, 0x0080}, PresentDirect},
        {"480 x 640 mirrored", {480, 640, -2, 960, 16, 0x0040}, PresentPortrait},
        {"480 x 640 inverted", {480, 640, 2, 960, 16, 0x0480}, PresentPortraitInverted},
        {"640 x 480 landscape panel", {480, 640, 1280, -2, 16, 0x0088}, PresentLandscape},
        {"640 x 480 inverted landscape", {480, 640, -1280, 2, 16, 0x0488}, PresentLandscapeInverted},
        {"480 x 640, 24 bits", {480, 640, 3, 1440, 24, 0x0100}, PresentPortrait},
        {"240 x 200", {240, 200, 2, 480, 16, 0x0200}, PresentDirect},
        {"300 x 200 inverted", {300, 200, 2, 600, 16, 0x0480}, PresentPortraitInverted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FreshProcess();
        Open(c.display);
        ASSERT_EQ(Presenter, c.routine);
        const bool inverted = c.display.formatFlags & platform::kDisplayInverted;
        // The two axes are limited separately: 300 x 200 shows 240 columns and 200 rows.
        const int columns = std::min<int>(int(c.display.width), kScreenWidth);
        const int rows = std::min<int>(int(c.display.height), kScreenHeight);
        EXPECT_EQ(Presenter(hook), 1);
        // Checked for each case, because the count starts from zero again with the next display
        // and TearDown would see only the last one.
        EXPECT_EQ(headless::Counters().guardViolations, 0);
        // Inverted: the window's top row lands on the display's last row.
        auto expected = [&](int x, int y) { return Pattern(x, inverted ? rows - 1 - y : y); };
        for (auto [x, y] :
             {std::pair{0, 0}, {columns - 1, 0}, {0, rows - 1}, {columns - 1, rows - 1}, {17, 9}})
            EXPECT_EQ(Shown(x, y), expected(x, y)) << x << ", " << y;
        if (int(c.display.width) > columns) {
            EXPECT_EQ(Shown(columns, 0), 0u);
        }
        // Inversion happens within the window, not the display: on 480 x 640 the image occupies
        // rows 0 to 319 either way up, and row 320 stays zero.
        if (int(c.display.height) > rows) {
            EXPECT_EQ(Shown(0, rows), 0u);
        }
    }
}

TEST_F(Present, ChoosePresenterZeroesTheOriginAndReportsTheTick) {
    // Set to something other than zero first, so that the reset is visible.
    ViewOrigin = {3, 4};
    headless::SetTicks(4242);
    EXPECT_EQ(ChoosePresenter(), 4242u);
    EXPECT_EQ(ViewOrigin.x, 0);
    EXPECT_EQ(ViewOrigin.y, 0);
}

TEST_F(Present, PortraitEqualsDirectOnAContiguousDisplay) {
    Open(headless::DefaultDisplay());
    ASSERT_EQ(Presenter, PresentDirect);
    // Both routines are called by name to draw the same back buffer on the same display, whichever
    // one was chosen.
    PresentDirect(hook);
    PresentPortrait(hook);
    const auto& frames = headless::PresentedFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], frames[1]);
    // Equal frames could both be wrong, so one pixel is also compared with the pattern.
    EXPECT_EQ(Shown(17, 200), Pattern(17, 200));
    // The display surface keeps no frame buffer address once a present has returned.
    EXPECT_EQ(DisplaySurface.pixels, nullptr);
}

TEST_F(Present, InvertedPortraitReversesRowsOnly) {
    Open({240, 320, 2, 480, 16, 0x0480});
    Presenter(hook);
    EXPECT_EQ(Shown(0, 0), Pattern(0, 319));
    EXPECT_EQ(Shown(0, 319), Pattern(0, 0));
    // Row 5 comes from 319 - 5 = 314, while the column stays 239.
    EXPECT_EQ(Shown(239, 5), Pattern(239, 314));
}

TEST_F(Present, LandscapeFrameBufferReceivesThePortraitImageTurnedByItsPitches) {
    // A 320 x 240 landscape panel whose rows run along the portrait image's columns, mirrored:
    // its properties give the portrait image's size.
    Open({240, 320, 640, -2, 16, 0x0088});
    ASSERT_EQ(Presenter, PresentLandscape);
    EXPECT_EQ(headless::FrameBuffer().size(), 320u * 240 * 2);
    Presenter(hook);
    for (auto [x, y] : {std::pair{0, 0}, {239, 319}, {100, 7}})
        EXPECT_EQ(Shown(x, y), Pattern(x, y));
    // Portrait (0, 319) is the first pixel of the panel's first row.
    EXPECT_EQ(headless::FrameOrigin(), 319u * 2);
}

TEST_F(Present, InvertedLandscape) {
    Open({240, 320, -640, 2, 16, 0x0488});
    Presenter(hook);
    EXPECT_EQ(Shown(10, 0), Pattern(10, 319));
    EXPECT_EQ(Shown(10, 319), Pattern(10, 0));
}

TEST_F(Present, TwentyFourBitDisplayGetsWholePixels) {
    Open({240, 320, 3, 720, 24, 0x0100}, PixelFormat::Rgb565);
    ASSERT_EQ(BackBuffer.format, PixelFormat::Rgb888);
    ASSERT_EQ(Presenter, PresentPortrait);
    // Three different bytes, lowest address first, read back as 0x332211; a swapped or lost
    // channel would change the number.
    BackBuffer.pixels[5 * BackBuffer.stride + 7 * 3 + 0] = 0x11;
    BackBuffer.pixels[5 * BackBuffer.stride + 7 * 3 + 1] = 0x22;
    BackBuffer.pixels[5 * BackBuffer.stride + 7 * 3 + 2] = 0x33;
    Presenter(hook);
    EXPECT_EQ(Shown(7, 5), 0x332211u);
    EXPECT_EQ(Shown(239, 319), Pattern(239, 319));
}

TEST_F(Present, ABackBufferOfAnotherDepthIsNotMoved) {
    // The display was set up for 2-byte pixels; a 3-byte back buffer would be read past its rows.
    Open(headless::DefaultDisplay());
    // Replaces only the back buffer; the display surface keeps its 2-byte format.
    ASSERT_TRUE(Create(BackBuffer, 240, 320, PixelFormat::Rgb888));
    Fill();
    for (PresentRoutine routine : {PresentDirect, PresentPortrait, PresentLandscapeInverted}) {
        // The return value is still 1: the frame is presented, only the copy into it is left out.
        EXPECT_EQ(routine(hook), 1);
        const auto& frame = headless::PresentedFrames().back();
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), ptrdiff_t(frame.size()));
    }
}

TEST_F(Present, NothingIsRenderedOrShownWhileInactiveOrWhenTheFrameBufferIsRefused) {
    Open(headless::DefaultDisplay());
    renders = 0;
    DisplayActive = false;
    EXPECT_EQ(Presenter(hook), 0);
    // Must be active again before the next step, or inactivity would hide the effect of the
    // failing BeginDraw.
    DisplayActive = true;
    headless::FailBeginDraw(true);
    EXPECT_EQ(Presenter(hook), 0);
    headless::FailBeginDraw(false);
    // The hook runs only once the frame buffer has been obtained, so neither refused attempt
    // rendered.
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(headless::PresentedFrames().empty());
    // The same call succeeds once both conditions are lifted, which ties the earlier zeros to
    // them.
    EXPECT_NE(Presenter(hook), 0);
    EXPECT_EQ(renders, 1);
}

// The credits scroll a 240-wide back buffer under the window on every display.
TEST_F(Present, ViewOriginAndResizeFollowTheWindowNotTheDisplay) {
    for (DisplayProperties display :
         {DisplayProperties{176, 220, 2, 352, 16, 0x0080}, headless::DefaultDisplay(),
          DisplayProperties{480, 640, 2, 960, 16, 0x0080},
          DisplayProperties{480, 640, -1280, 2, 16, 0x0488}}) {
        SCOPED_TRACE(testing::Message() << display.width << " x " << display.height);
        Open(display);
        // Refused because 300 is less than the window's 320 rows, and the next because 200 is less
        // than its 240 columns, even on the 176 x 220 display. The old buffer survives a refusal.
        EXPECT_FALSE(ResizeBackBuffer(240, 300));
        EXPECT_FALSE(ResizeBackBuffer(200, 1000));
        EXPECT_EQ(BackBuffer.height, 320);
        EXPECT_TRUE(BackBuffer.HasPixels());

        ASSERT_TRUE(ResizeBackBuffer(240, 1000));
        EXPECT_EQ(BackBuffer.height, 1000);
        // x is the low half and y the high half, both signed 16-bit; the cast to uint16_t keeps
        // the sign bits of -5 out of y. Then -5 is clamped to 0 and 900 to 1000 - 320 = 680.
        SetViewOrigin(uint32_t(uint16_t(-5)) | (900u << 16));
        EXPECT_EQ(ViewOrigin.x, 0);
        EXPECT_EQ(ViewOrigin.y, 680);
        SetViewOrigin(7u | (uint32_t(uint16_t(-3)) << 16));
        EXPECT_EQ(ViewOrigin.x, 0);
        EXPECT_EQ(ViewOrigin.y, 0);

        ASSERT_TRUE(ResizeBackBuffer(300, 400));
        // Both halves exceed the room left beside the window: 300 - 240 = 60 and 400 - 320 = 80.
        SetViewOrigin(100u | (100u << 16));
        EXPECT_EQ(ViewOrigin.x, 60);
        EXPECT_EQ(ViewOrigin.y, 80);
        // Size and origin are global and this loop starts no fresh process, so both are put back
        // before the next display.
        ASSERT_TRUE(ResizeBackBuffer(240, 320));
        SetViewOrigin(0);
    }
}

TEST_F(Present, ShowsTheWindowAtTheOriginAndNoMoreOnALargerDisplay) {
    for (DisplayProperties display :
         {headless::DefaultDisplay(), DisplayProperties{480, 640, 2, 960, 16, 0x0080},
          DisplayProperties{480, 640, -2, 960, 16, 0x0080}}) {
        SCOPED_TRACE(testing::Message() << display.width << " x " << display.height << " " << display.xPitch);
        test::FreshProcess();
        Open(display);
        ASSERT_TRUE(ResizeBackBuffer(240, 700));
        Fill();
        // Within the limit of 700 - 320 = 380, so it is taken unchanged; display row 319 then
        // shows buffer row 419.
        SetViewOrigin(100u << 16);
        ASSERT_EQ(ViewOrigin.y, 100);
        Presenter(hook);
        EXPECT_EQ(Shown(3, 0), Pattern(3, 100));
        EXPECT_EQ(Shown(239, 319), Pattern(239, 419));
        // The buffer has a row 420 that could have been shown here, so a zero proves that the copy
        // ends with the window and not with the buffer.
        if (display.height > 320) {
            EXPECT_EQ(Shown(239, 320), 0u);
        }
        ASSERT_TRUE(ResizeBackBuffer(240, 320));
        SetViewOrigin(0);
    }
}

// Uses plain TEST, not the fixture: it causes guard violations on purpose, which the fixture's
// TearDown would report.
TEST(HeadlessDisplay, FrameHoldsExactlyWhatThePropertiesAddressAndGuardsCountStrays) {
    struct Case {
        DisplayProperties display;
        size_t bytes;
        size_t origin;
    };
    // The origin is the byte offset of pixel (0, 0): with both pitches negative that is the last
    // pixel, 77440 - 2. Padding after the last row is not part of the frame, hence 319 * 724 + 720
    // bytes for the padded display.
    for (const Case& c : {Case{{176, 220, 2, 352, 16, 0x80}, 176 * 220 * 2, 0},
                          Case{{176, 220, -2, -352, 16, 0x80}, 176 * 220 * 2, 176 * 220 * 2 - 2},
                          Case{{240, 320, 3, 724, 24, 0x100}, 319 * 724 + 240 * 3, 0},
                          Case{{240, 320, -640, 2, 16, 0x488}, 320 * 240 * 2, 239 * 640}}) {
        SCOPED_TRACE(testing::Message() << c.display.width << " x " << c.display.height << " "
                                        << c.display.xPitch << ", " << c.display.yPitch);
        test::FreshProcess();
        headless::ConfigureDisplay(c.display);
        EXPECT_EQ(headless::FrameBuffer().size(), c.bytes);
        EXPECT_EQ(headless::FrameOrigin(), c.origin);

        // BeginDraw's pointer addresses pixel (0, 0), so valid offsets run from lo to hi - 1 and
        // can be negative: -77438 to 1 in the second case. The signed type is needed for that.
        const int64_t lo = -int64_t(c.origin), hi = lo + int64_t(c.bytes);
        // A frame touching only its own first and last byte is clean.
        uint8_t* p = platform::BeginDraw();
        p[lo] = 1;
        p[hi - 1] = 2;
        platform::EndDraw();
        EXPECT_EQ(headless::Counters().guardViolations, 0);
        EXPECT_EQ(headless::PresentedFrames().back().front(), 1);
        EXPECT_EQ(headless::PresentedFrames().back().back(), 2);
        // One byte on either side counts, once per frame, and the bands are restored.
        for (int64_t stray : {lo - 1, hi, hi + 1000}) {
            p = platform::BeginDraw();
            // Flipping all bits changes the byte whatever value the guard band holds there.
            p[stray] ^= 0xFF;
            platform::EndDraw();
        }
        EXPECT_EQ(headless::Counters().guardViolations, 3);
        // A frame without writes adds nothing; had the earlier strays been left in the bands, they
        // would be counted again here.
        platform::BeginDraw();
        platform::EndDraw();
        EXPECT_EQ(headless::Counters().guardViolations, 3);
    }
    headless::Reset();
    EXPECT_EQ(headless::Counters().guardViolations, 0);
}

}  // namespace
}  // namespace bonko
