// What render draws and records on each screen, on pictures of one flat colour each, so that a
// pixel tells which element lies on top: the meter's width and its recorded rectangle, the menu's
// bubbles by the state timer, the promotion faces, the score's limit, the full repaint after
// MarkAllDirty, the instruction stages' fades and the end of the credits.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/presenter.h"
#include "graphics/screen.h"
#include "tests/game/painted_game.h"

namespace bonko {
namespace {

using test::Packed;
using test::Solid;
using namespace test::colours;

class RenderTest : public test::PaintedGameTest {};

// m = trunc(3.6 x meter): the bar is 200 - m wide from x 20, its rectangle recorded from x 25.
TEST_F(RenderTest, TheMeterShrinksAsTheWorkGetsDone) {
    struct Case {
        int16_t meter;
        int width;
    };
    for (const Case c : {Case{0, 200}, Case{5, 182}, Case{35, 74}, Case{50, 20}}) {
        SCOPED_TRACE(c.meter);
        game->StartDay(0);
        game->setState(GameState::Round);
        game->meter = c.meter;
        RenderAll();
        EXPECT_EQ(At(20, 260), Packed(kRim));
        EXPECT_EQ(At(20 + c.width - 1, 260), c.width > 5 ? Packed(kMeter) : Packed(kRim));
        if (c.width < 200) {
            EXPECT_EQ(At(20 + c.width, 260), Packed(kOffice));
        }
        EXPECT_TRUE(WasRecorded({25, 250, int16_t(25 + c.width), 270}));
    }
}

TEST_F(RenderTest, TheBonusRoundDrawsNoMeter) {
    game->StartDay(4);
    game->setState(GameState::BonusRound);
    RenderAll();
    EXPECT_EQ(At(20, 260), Packed(kOffice));
    EXPECT_EQ(At(100, 260), Packed(kOffice));
    for (const ScreenRect& r : Recorded())
        EXPECT_FALSE(r.top == 250 && r.bottom == 270) << "a meter rectangle in the bonus round";
}

// The menu's 9-second cycle: no bubble up to 3000 ms, "quit slacking" from 3001, "click start"
// from 6001.
TEST_F(RenderTest, TheMenuBubbleFollowsTheStateTimer) {
    struct Case {
        int32_t timer;
        uint16_t shown;
    };
    RenderAll();
    for (const Case c :
         {Case{0, Packed(kMenu)}, Case{3000, Packed(kMenu)}, Case{3001, Packed(kBubble1)},
          Case{6000, Packed(kBubble1)}, Case{6001, Packed(kBubble2)}, Case{9000, Packed(kBubble2)}}) {
        SCOPED_TRACE(c.timer);
        game->stateTimer = c.timer;
        game->render(target);  // incrementally, from the frame before
        EXPECT_EQ(At(200, 50), c.shown);
    }
}

// One face per promotion from the top-left corner; faces recorded, so that losing a promotion takes
// its face away in the next frame.
TEST_F(RenderTest, OneFacePerPromotion) {
    game->StartDay(0);
    game->setState(GameState::Round);
    struct Case {
        int16_t promotions;
        int faces;
    };
    RenderAll();
    for (const Case c : {Case{3, 3}, Case{1, 1}, Case{0, 0}, Case{2, 2}, Case{-1, 0}}) {
        SCOPED_TRACE(c.promotions);
        game->promotions = c.promotions;
        game->render(target);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(At(20 * i + 10, 10), i < c.faces ? Packed(kFace) : Packed(kOffice)) << "face " << i;
    }
}

// Numbers up to 1 000 000 are drawn, 13 pixels a digit; above it nothing, for score and best alike.
TEST_F(RenderTest, ScoresAboveAMillionAreNotDrawn) {
    game->StartDay(0);
    game->setState(GameState::Round);
    game->score = 1000000;
    game->highScore = 1000001;
    RenderAll();
    EXPECT_EQ(At(96, 280), Packed(kDigit));
    EXPECT_EQ(At(96 + 13 * 6 + 5, 280), Packed(kDigit));
    EXPECT_EQ(At(96 + 13 * 7 + 5, 280), Packed(kOffice));
    EXPECT_TRUE(WasRecorded({96, 277, 96 + 91, 291}));
    EXPECT_EQ(At(96, 300), Packed(kOffice));
    for (const ScreenRect& r : Recorded())
        EXPECT_NE(r.top, 297) << "nothing drawn, nothing recorded";
}

TEST_F(RenderTest, TheFirstFrameAfterMarkAllDirtyRepaintsEverything) {
    game->stateTimer = 0;
    musicEnabled = soundEnabled = false;  // no ticks: the menu alone
    RenderAll();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(At(x, y), Packed(kMenu)) << x << ", " << y;
    EXPECT_TRUE(Recorded().empty());
}

// Each pair fades in over 2048 ms at ((t - s) / 8) % 256, the next one after it: 2047 is the first
// stage at alpha 255, 2048 the first opaque and the second not yet drawn, 2049 the second at 0.
TEST_F(RenderTest, InstructionStagesFadeInOneAfterAnother) {
    game->setState(GameState::Instructions);
    game->instructionStage = 2;
    Surface page, text[4];
    Solid(page, kScreenWidth, kScreenHeight, kPage);
    game->uiSprites[8].SetImage(&page, 0, 255, 0);
    for (int k = 0; k < 4; ++k) {
        Solid(text[k], 60, 20, kText);
        Sprite& s = game->uiSprites[size_t(9 + k)];
        s.SetImage(&text[k], 0, 255, 0);
        s.x = 100;
        s.y = int16_t(40 + 60 * k);
    }
    auto stage = [&](int k) { return At(110, 45 + 60 * k); };
    const Rgb page565 = Unpack16(PixelFormat::Rgb565, Packed(kPage));
    struct Case {
        int32_t t;
        int opaque;    // stages drawn opaque
        int fading;    // the stage then fading, -1 for none
        bool visible;  // whether that fade shows at all
    };
    for (const Case c :
         {Case{0, 0, -1, false}, Case{1, 0, 0, false}, Case{1024, 0, 0, true}, Case{2047, 0, 0, true},
          Case{2048, 1, -1, false}, Case{2049, 1, 1, false}, Case{8192, 4, -1, false}}) {
        SCOPED_TRACE(c.t);
        game->stateTimer = c.t;
        game->render(target);
        for (int k = 0; k < 4; ++k) {
            if (k < c.opaque)
                EXPECT_EQ(stage(k), Packed(kText)) << "stage " << k + 1 << " opaque";
            else if (k == c.fading && c.visible)
                EXPECT_NE(stage(k), Packed(kPage)) << "stage " << k + 1 << " fading";
            else
                EXPECT_EQ(stage(k), Packed(kPage)) << "stage " << k + 1 << " not shown";
        }
        EXPECT_EQ(game->state, GameState::Instructions);
    }
    // Alpha 255 is the picture over the page, to within the blend's rounding.
    game->stateTimer = 2047;
    game->render(target);
    const Rgb shown = Unpack16(PixelFormat::Rgb565, stage(0)),
              text565 = Unpack16(PixelFormat::Rgb565, Packed(kText));
    EXPECT_NEAR(shown.r, text565.r, 8);
    EXPECT_NEAR(shown.g, text565.g, 8);
    EXPECT_NE(shown.r, page565.r);
    game->uiSprites[8].SetImage(nullptr, 0, 0, 0);
    for (int k = 0; k < 4; ++k)
        game->uiSprites[size_t(9 + k)].SetImage(nullptr, 0, 0, 0);
}

// The view rises a pixel every 40 ms; with a picture 1000 rows high the credits end when it passes
// 1320, at 52 840 ms, and the end restores the 240 x 320 back buffer and the origin (0, 0).
TEST_F(RenderTest, TheCreditsEndWhenTheViewPassesThePicture) {
    ASSERT_TRUE(CreateBackBuffer(PixelFormat::Rgb565));
    Solid(game->images[5], kScreenWidth, 1000, kPage);
    ASSERT_TRUE(ResizeBackBuffer(kScreenWidth, 1000 + 640));
    game->setState(GameState::Credits);
    struct Case {
        int32_t t;
        int16_t originY;
    };
    for (const Case c : {Case{0, 0}, Case{39, 0}, Case{40, 1}, Case{20000, 500}, Case{52839, 1320}}) {
        SCOPED_TRACE(c.t);
        game->stateTimer = c.t;
        game->render(BackBuffer);
        EXPECT_EQ(game->state, GameState::Credits);
        EXPECT_EQ(ViewOrigin.y, c.originY);
    }
    game->stateTimer = 52840;
    game->render(BackBuffer);
    EXPECT_EQ(game->state, GameState::CreditsExit);
    EXPECT_EQ(ViewOrigin.y, 0);
    EXPECT_EQ(BackBuffer.height, kScreenHeight);
    game->render(BackBuffer);
    EXPECT_EQ(game->state, GameState::MainMenu);
    Release(BackBuffer);
}

TEST_F(RenderTest, StateFourDrawsNothing) {
    game->setState(GameState::Unused);
    game->MarkAllDirty();
    EXPECT_TRUE(game->render(target));
    EXPECT_EQ(At(0, 0), Packed(kJunk));
    EXPECT_EQ(At(239, 319), Packed(kJunk));
}

}  // namespace
}  // namespace bonko
