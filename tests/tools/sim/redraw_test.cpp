// The simulator's redraw check: it passes for a frame built up correctly, fails for a frame that
// does not show the state (stale, or with something drawn and never recorded) and for rectangles
// that differ, honours only the remainders declared for the state at hand, and leaves the game as
// it found it.
#include <gtest/gtest.h>

#include "graphics/presenter.h"
#include "tests/game/painted_game.h"
#include "tools/sim/redraw.h"

namespace bonko::sim {
namespace {

using namespace test::colours;

class RedrawCheckTest : public test::PaintedGameTest {
  protected:
    void SetUp() override {
        PaintedGameTest::SetUp();
        ASSERT_TRUE(CreateBackBuffer(PixelFormat::Rgb565));
        game->StartDay(0);
        game->setState(GameState::Round);
        Character& c = game->characters[4];
        c.SetKind(CharacterKind::Boss);
        c.SetState(CharacterState::Rising);
        c.offset = 30;
        game->MarkAllDirty();
        game->render(BackBuffer);
    }
    RedrawCheck Check(std::vector<Remainder> remainders = {}) {
        return CheckRedraw(*game, GameState::Round, remainders);
    }
};

TEST_F(RedrawCheckTest, AFrameBuiltUpRightPasses) {
    RedrawCheck first = Check();
    EXPECT_TRUE(first.checked);
    EXPECT_EQ(first.failure, "");
    game->characters[4].offset = 10;  // rises; the next frame repaints where it was
    game->meter = 40;
    game->render(BackBuffer);
    EXPECT_EQ(Check().failure, "");
}

// A character moved but not drawn again: its rectangle already tells.
TEST_F(RedrawCheckTest, AFrameThatDoesNotShowTheStateFails) {
    game->characters[4].offset = 10;
    const RedrawCheck check = Check();
    EXPECT_NE(
        check.failure.find("number 4 is (96, 116, 166, 176) from scratch, (96, 136, 166, 176) incrementally"),
        std::string::npos)
        << check.failure;
}

TEST_F(RedrawCheckTest, OnePixelOffIsFoundAndShown) {
    FillRectClipped(BackBuffer, 120, 150, 1, 1, kJunk.r, kJunk.g, kJunk.b);
    const RedrawCheck check = Check();
    EXPECT_NE(check.failure.find("1 pixels differ"), std::string::npos) << check.failure;
    EXPECT_NE(check.failure.find("at (120, 150)"), std::string::npos) << check.failure;
    ASSERT_EQ(check.diff.width, 240);
    ASSERT_EQ(check.incremental.width, 240);
    const uint8_t* marked = &check.diff.rgb[(150 * 240 + 120) * 3];
    EXPECT_EQ(marked[0], 255);
    EXPECT_EQ(marked[1], 0);
    EXPECT_EQ(marked[2], 255);
}

// Something drawn once and never recorded stays on screen; a remainder declared for the state
// covers exactly its area, one for another state or another place does not.
TEST_F(RedrawCheckTest, AnUnrecordedDrawingFailsUnlessDeclared) {
    FillRectClipped(BackBuffer, 150, 200, 10, 5, kJunk.r, kJunk.g, kJunk.b);
    game->render(BackBuffer);
    const RedrawCheck check = Check();
    EXPECT_NE(check.failure.find("50 pixels differ"), std::string::npos) << check.failure;
    EXPECT_NE(check.failure.find("(150, 200) to (160, 205)"), std::string::npos) << check.failure;
    EXPECT_EQ(Check({{GameState::Round, 150, 200, 160, 205}}).failure, "");
    EXPECT_NE(Check({{GameState::BonusRound, 150, 200, 160, 205}}).failure, "");
    EXPECT_NE(Check({{GameState::Round, 150, 200, 160, 204}}).failure, "");
}

TEST_F(RedrawCheckTest, RectanglesThatDifferFail) {
    game->dirtyRects.pushFront({0, 0, 1, 1});
    const RedrawCheck check = Check();
    EXPECT_NE(check.failure.find("records"), std::string::npos) << check.failure;
}

TEST_F(RedrawCheckTest, TheGameComesOutAsItWentIn) {
    game->showFrameRate = true;
    game->frameCount = 100;  // one more would compute a rate
    game->frameMillis = 1234;
    game->frameRate = 7;
    game->render(BackBuffer);  // counts to 101: the rate is computed and drawn
    const int32_t count = game->frameCount, millis = game->frameMillis, rate = game->frameRate;
    const std::vector<ScreenRect> before = Recorded();
    EXPECT_EQ(Check().failure, "");
    EXPECT_EQ(Recorded(), before);
    EXPECT_EQ(game->frameCount, count);
    EXPECT_EQ(game->frameMillis, millis);
    EXPECT_EQ(game->frameRate, rate);
    EXPECT_EQ(game->state, GameState::Round);
}

// Screens drawn on black every frame, and a frame that began on one of them, are not compared.
TEST_F(RedrawCheckTest, OnlyIncrementalScreensAreCompared) {
    EXPECT_FALSE(CheckRedraw(*game, GameState::Loading, {}).checked);
    game->setState(GameState::Instructions);
    EXPECT_FALSE(CheckRedraw(*game, GameState::Instructions, {}).checked);
}

}  // namespace
}  // namespace bonko::sim
