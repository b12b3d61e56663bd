// Presentation: routine choice, formats, transfers in every orientation, view origin, resizing.
#include "graphics/presenter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless.h"

namespace bonko {
namespace {

using platform::DisplayProperties;

class Present : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        DisplayActive = true;
    }
    // Opens a display like the window layer does and fills the back buffer with a pattern that
    // names each pixel's position.
    void Open(DisplayProperties p, PixelFormat format = PixelFormat::Rgb565) {
        headless::ConfigureDisplay(p);
        ChoosePresenter();
        ASSERT_TRUE(SetUpDisplaySurfaces(format));
        ASSERT_TRUE(CreateBackBuffer(format));
        for (int y = 0; y < BackBuffer.height; ++y)
            for (int x = 0; x < BackBuffer.width; ++x)
                Put(x, y, Pattern(x, y));
    }
    static uint16_t Pattern(int x, int y) { return uint16_t(x * 331 + y * 7); }
    static void Put(int x, int y, uint16_t v) {
        std::memcpy(BackBuffer.pixels + y * BackBuffer.stride + x * 2, &v, 2);
    }
    static uint32_t Shown(int x, int y) {
        return headless::PixelOf(headless::PresentedFrames().back(), x, y, 2);
    }
    static int renders;
    static bool CountRender(void*, Surface&) {
        ++renders;
        return true;
    }
    RenderHook hook{CountRender, nullptr};
};
int Present::renders = 0;

TEST_F(Present, RoutineAndFormatFromTheDisplayProperties) {
    struct Case {
        uint32_t flags;
        int32_t xPitch;
        PresentRoutine routine;
        PixelFormat format;
    };
    for (const Case& c : {Case{0x0080, 2, PresentDirect, PixelFormat::Rgb565},
                          Case{0x0088, 2, PresentLandscape, PixelFormat::Rgb565},
                          Case{0x0480, 2, PresentPortraitInverted, PixelFormat::Rgb565},
                          Case{0x0488, 2, PresentLandscapeInverted, PixelFormat::Rgb565},
                          Case{0x0080, -2, PresentPortrait, PixelFormat::Rgb565},
                          Case{0x0180, 2, PresentDirect, PixelFormat::Rgb888},
                          Case{0x0040, 2, PresentDirect, PixelFormat::Rgb555},
                          Case{0x0200, 2, PresentDirect, PixelFormat::Rgb444},
                          Case{0x0000, 2, PresentDirect, PixelFormat::Rgb565}}) {
        headless::ConfigureDisplay({240, 320, c.xPitch, 480, 16, c.flags});
        ChoosePresenter();
        EXPECT_EQ(Presenter, c.routine) << std::hex << c.flags;
        PixelFormat format = PixelFormat::Rgb565;
        EXPECT_TRUE(SetUpDisplaySurfaces(format));
        EXPECT_EQ(format, c.format) << std::hex << c.flags;
        EXPECT_EQ(DisplaySurface.stride, 480);
    }
}

TEST_F(Present, ChoosePresenterZeroesTheOriginAndReportsTheTick) {
    ViewOrigin = {3, 4};
    headless::SetTicks(4242);
    EXPECT_EQ(ChoosePresenter(), 4242u);
    EXPECT_EQ(ViewOrigin.x, 0);
    EXPECT_EQ(ViewOrigin.y, 0);
}

TEST_F(Present, PortraitEqualsDirectOnAContiguousDisplay) {
    Open(headless::DefaultDisplay());
    ASSERT_EQ(Presenter, PresentDirect);
    PresentDirect(hook);
    PresentPortrait(hook);
    const auto& frames = headless::PresentedFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(Shown(17, 200), Pattern(17, 200));
    EXPECT_EQ(DisplaySurface.pixels, nullptr);
}

TEST_F(Present, InvertedPortraitReversesRowsOnly) {
    Open({240, 320, 2, 480, 16, 0x0480});
    Presenter(hook);
    EXPECT_EQ(Shown(0, 0), Pattern(0, 319));
    EXPECT_EQ(Shown(0, 319), Pattern(0, 0));
    EXPECT_EQ(Shown(239, 5), Pattern(239, 314));
}

TEST_F(Present, LandscapeFrameBufferReceivesThePortraitImageTurnedByItsPitches) {
    // A 320 x 240 landscape panel whose rows run along the portrait image's columns, mirrored.
    Open({320, 240, 640, -2, 16, 0x0088});
    ASSERT_EQ(Presenter, PresentLandscape);
    Presenter(hook);
    for (auto [x, y] : {std::pair{0, 0}, {239, 319}, {100, 7}})
        EXPECT_EQ(Shown(x, y), Pattern(x, y));
}

TEST_F(Present, InvertedLandscape) {
    Open({320, 240, -640, 2, 16, 0x0488});
    Presenter(hook);
    EXPECT_EQ(Shown(10, 0), Pattern(10, 319));
    EXPECT_EQ(Shown(10, 319), Pattern(10, 0));
}

TEST_F(Present, TwentyFourBitDisplayGetsWholePixels) {
    Open({240, 320, 3, 720, 24, 0x0100}, PixelFormat::Rgb565);
    ASSERT_EQ(BackBuffer.format, PixelFormat::Rgb888);
    ASSERT_EQ(Presenter, PresentPortrait);
    BackBuffer.pixels[5 * BackBuffer.stride + 7 * 3 + 0] = 0x11;
    BackBuffer.pixels[5 * BackBuffer.stride + 7 * 3 + 1] = 0x22;
    BackBuffer.pixels[5 * BackBuffer.stride + 7 * 3 + 2] = 0x33;
    Presenter(hook);
    EXPECT_EQ(headless::PixelOf(headless::PresentedFrames().back(), 7, 5, 3), 0x332211u);
}

TEST_F(Present, NothingIsRenderedOrShownWhileInactiveOrWhenTheFrameBufferIsRefused) {
    Open(headless::DefaultDisplay());
    renders = 0;
    DisplayActive = false;
    EXPECT_EQ(Presenter(hook), 0);
    DisplayActive = true;
    headless::FailBeginDraw(true);
    EXPECT_EQ(Presenter(hook), 0);
    headless::FailBeginDraw(false);
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(headless::PresentedFrames().empty());
    EXPECT_NE(Presenter(hook), 0);
    EXPECT_EQ(renders, 1);
}

TEST_F(Present, ViewOriginIsClampedToTheBackBuffer) {
    Open(headless::DefaultDisplay());
    ASSERT_TRUE(ResizeBackBuffer(240, 1000));
    EXPECT_EQ(BackBuffer.height, 1000);
    SetViewOrigin(uint32_t(uint16_t(-5)) | (900u << 16));
    EXPECT_EQ(ViewOrigin.x, 0);
    EXPECT_EQ(ViewOrigin.y, 680);
}

TEST_F(Present, ResizeRefusesSizesBelowTheDisplay) {
    Open(headless::DefaultDisplay());
    EXPECT_FALSE(ResizeBackBuffer(240, 300));
    EXPECT_EQ(BackBuffer.height, 320);
    EXPECT_TRUE(BackBuffer.HasPixels());
}

TEST_F(Present, DirectShowsTheWindowAtTheOrigin) {
    Open(headless::DefaultDisplay());
    ASSERT_TRUE(ResizeBackBuffer(240, 700));
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 240; ++x)
            Put(x, y, Pattern(x, y));
    SetViewOrigin(100u << 16);
    Presenter(hook);
    EXPECT_EQ(Shown(3, 0), Pattern(3, 100));
    EXPECT_EQ(Shown(239, 319), Pattern(239, 419));
}

}  // namespace
}  // namespace bonko
