// The frame pump: elapsed time per frame, and the start of the continuous loop.
#include "shell/frame_pump.h"

#include <gtest/gtest.h>

#include "graphics/presenter.h"
#include "platform/headless/headless.h"
#include "shell/application.h"
#include "tests/support/fresh_process.h"

namespace bonko {
namespace {

// Stands in for a game: it keeps the times the pump passes and counts the renders. Both methods
// return true, so no frame is reported as failed.
struct RecordingApp : Application {
    std::vector<std::pair<int32_t, float>> updates;
    int renders = 0;
    bool update(int32_t ms, float seconds) override {
        updates.emplace_back(ms, seconds);
        return true;
    }
    bool render(Surface&) override {
        ++renders;
        return true;
    }
};

class FramePumpTest : public test::FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        // Tick 1000 is the starting point that the tests measure from unless they start the pump
        // again.
        pump.Start(1000);
        ChoosePresenter();
        CreateBackBuffer(PixelFormat::Rgb565);
    }
    FramePump pump;
    RecordingApp app;
};

TEST_F(FramePumpTest, FirstPaintPassesTimeSinceWindowCreationNotSinceBoot) {
    headless::SetTicks(1037);
    pump.OnPaint(&app);
    ASSERT_EQ(app.updates.size(), 1u);
    EXPECT_EQ(app.updates[0].first, 37);
    // 0.037 has no exact binary form, so the seconds are compared with a tolerance.
    EXPECT_FLOAT_EQ(app.updates[0].second, 0.037f);
    EXPECT_EQ(app.renders, 1);
}

TEST_F(FramePumpTest, TwoPaintsInOneMillisecondPassZero) {
    headless::SetTicks(1005);
    pump.OnPaint(&app);
    pump.OnPaint(&app);
    ASSERT_EQ(app.updates.size(), 2u);
    EXPECT_EQ(app.updates[1].first, 0);
    // The first paint used up the 5 ms since the start, leaving exactly zero for the second.
    EXPECT_EQ(app.updates[1].second, 0.0f);
}

// A pause and a resume between two paints, as a window delivers them: the frame after the resume
// counts nothing, as in a replay, which delivers both with that frame.
TEST_F(FramePumpTest, TheFrameAfterAResumeCountsNoTime) {
    headless::SetTicks(1016);
    pump.OnPaint(&app);
    headless::SetTicks(1020);
    pump.TogglePause(&app);
    headless::SetTicks(1025);
    pump.TogglePause(&app);
    headless::SetTicks(1032);
    pump.OnPaint(&app);
    headless::SetTicks(1048);
    pump.OnPaint(&app);
    // Paused over paints: they update nothing, and the resume's frame again counts nothing.
    pump.TogglePause(&app);
    headless::SetTicks(1064);
    pump.OnPaint(&app);
    headless::SetTicks(1070);
    pump.TogglePause(&app);
    headless::SetTicks(1080);
    pump.OnPaint(&app);
    headless::SetTicks(1097);
    pump.OnPaint(&app);
    std::vector<int32_t> ms;
    for (const auto& u : app.updates)
        ms.push_back(u.first);
    EXPECT_EQ(ms, (std::vector<int32_t>{16, 0, 16, 0, 17}));
}

TEST_F(FramePumpTest, WrappingTickCounterGivesTheSmallDifference) {
    pump.Start(0xFFFFFFF0u);
    headless::SetTicks(0x10);
    pump.OnPaint(&app);
    // Unsigned subtraction wraps: 0x10 minus 0xFFFFFFF0 is 0x20, so 32 ms have passed.
    EXPECT_EQ(app.updates.at(0).first, 0x20);
}

TEST_F(FramePumpTest, NextPaintIsRequestedOnlyOnceTheStartTimerFired) {
    // The result of OnPaint says whether the caller should request another paint. It turns true
    // with the start timer and stays so.
    EXPECT_FALSE(pump.OnPaint(&app));
    pump.OnStartTimer();
    EXPECT_TRUE(pump.OnPaint(&app));
    EXPECT_TRUE(pump.OnPaint(&app));
}

TEST_F(FramePumpTest, UpdateRunsButNothingIsRenderedWhileTheDisplayIsInactive) {
    DisplayActive = false;
    pump.OnPaint(&app);
    // This flag is global, so it is restored before the checks and cannot affect later tests.
    DisplayActive = true;
    EXPECT_EQ(app.updates.size(), 1u);
    EXPECT_EQ(app.renders, 0);
}

TEST_F(FramePumpTest, NoApplicationNoFrame) {
    headless::SetTicks(2000);
    pump.OnPaint(nullptr);
    // The last tick stays at 1000 although the clock shows 2000: without an application the paint
    // does not use up the elapsed time.
    EXPECT_EQ(pump.lastFrameTick, 1000u);
    EXPECT_EQ(headless::Counters().beginDraws, 0);
}

}  // namespace
}  // namespace bonko
