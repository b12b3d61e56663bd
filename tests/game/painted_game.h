// A game placed as the loading sequence places it, on pictures of one flat colour each (office,
// menu, meter with its rim, bubbles, small CEO, digits, the boss), so that a pixel of a frame tells
// which element lies on top; a 240 x 320 target filled with a colour no picture has.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/game.h"
#include "graphics/screen.h"
#include "platform/headless/headless.h"
#include "shell/paths.h"
#include "tests/support/fresh_process.h"
#include "tests/support/scratch.h"

namespace bonko::test {

struct Colour {
    uint8_t r, g, b;
};
namespace colours {
constexpr Colour kOffice{200, 180, 140}, kMenu{40, 80, 160}, kMeter{250, 200, 40}, kRim{20, 20, 60},
    kBubble1{255, 255, 255}, kBubble2{250, 120, 120}, kFace{180, 130, 90}, kDigit{10, 10, 10},
    kCharacter{60, 150, 60}, kPage{240, 230, 200}, kText{150, 40, 40}, kJunk{90, 4, 200};
}  // namespace colours
using namespace colours;

inline void Solid(Surface& s, int w, int h, Colour c) {
    ASSERT_TRUE(Create(s, w, h, PixelFormat::Rgb565));
    FillRectClipped(s, 0, 0, w, h, c.r, c.g, c.b);
}

inline uint16_t Packed(Colour c) {
    return Pack565(c.r, c.g, c.b);
}

class PaintedGameTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        installDir = empty.path();
        game = std::make_unique<Game>();
        // The pictures the loading steps would load, before step 4 places the sprites on them.
        Solid(game->images[0], kScreenWidth, kScreenHeight, kOffice);
        Solid(game->images[1], kScreenWidth, kScreenHeight, kMenu);
        Solid(game->images[4], 200, 20, kMeter);
        FillRectClipped(game->images[4], 0, 0, 5, 20, kRim.r, kRim.g, kRim.b);
        Solid(uiImages[18], 65, 44, kBubble1);
        Solid(uiImages[19], 65, 44, kBubble2);
        Solid(uiImages[22], 20, 20, kFace);
        Solid(uiImages[2], 120, 14, kDigit);
        Solid(characterImages[0], 70, 70, kCharacter);
        game->RunLoadingStep(4);
        game->setState(GameState::MainMenu);
        game->dirtyRects.clear();
        ASSERT_TRUE(Create(target, kScreenWidth, kScreenHeight, PixelFormat::Rgb565));
        FillRectClipped(target, 0, 0, kScreenWidth, kScreenHeight, kJunk.r, kJunk.g, kJunk.b);
    }
    void TearDown() override {
        game->shutdown();
        game.reset();
        FreshProcessTest::TearDown();
    }

    uint16_t At(int x, int y) const {
        const uint8_t* p = target.pixels + y * target.stride + x * 2;
        return uint16_t(p[0] | p[1] << 8);
    }
    std::vector<ScreenRect> Recorded() {
        std::vector<ScreenRect> rects;
        for (auto* n = game->dirtyRects.first(); n; n = game->dirtyRects.next())
            rects.push_back(n->rect);
        return rects;
    }
    bool WasRecorded(const ScreenRect& r) {
        for (const ScreenRect& x : Recorded())
            if (x == r) return true;
        return false;
    }
    // The whole screen again, as after a change of screen.
    void RenderAll() {
        game->MarkAllDirty();
        game->render(target);
    }

    test::ScratchDir empty;
    std::unique_ptr<Game> game;
    Surface target;
};

}  // namespace bonko::test
