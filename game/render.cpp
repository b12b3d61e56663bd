// Drawing every screen. Menu and day screens are drawn incrementally: each element drawn records
// the rectangle it covered, and the next frame first repaints exactly those rectangles from the
// screen's background. The loading, instructions and credits screens draw on black instead.
#include <cstdio>
#include <iterator>

#include "game/game.h"
#include "game/layout.h"
#include "game/tuning.h"
#include "graphics/presenter.h"
#include "graphics/rect_union.h"
#include "graphics/screen.h"

namespace bonko {
namespace {

// A rectangle no drawing reports: tells whether an element drew.
constexpr ScreenRect kNothing{INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN};

void CopyOpaque(const Surface& source, Surface& target, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                int32_t w, int32_t h) {
    if (ClipBlit(source, &target, dx, dy, sx, sy, w, h) && source.ops && source.ops->Copy)
        source.ops->Copy(source, &target, dx, dy, sx, sy, w, h);
}

// The black screen with the loading caption's top-left 72 x 12 pixels on it.
void DrawLoadingCaption(const Surface& caption, Surface& target) {
    FillRectClipped(target, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    CopyOpaque(caption, target, layout::kLoadingCaption.x, layout::kLoadingCaption.y, 0, 0,
               layout::kLoadingCaptionWidth, layout::kLoadingCaptionHeight);
}

void FillBlack(Surface& target) {
    FillRectClipped(target, 0, 0, target.width, target.height, 0, 0, 0);
}

// Rows of the credits picture; one that failed to load has none.
int32_t PictureHeight(const Surface& picture) {
    return picture.HasPixels() ? picture.height : 0;
}

}  // namespace

void Game::Record(const ScreenRect& rect) {
    if (rect != kNothing) dirtyRects.pushFront(rect);
}

void Game::RestoreFrom(const Surface& background, Surface& target) {
    // Repainted as one region per batch: a frame's rectangles are many, small and overlapping
    // (row neighbours, the clock under the back row), and copied one by one they would spend more
    // on starting rows, and on pixels copied twice, than on the pixels themselves.
    ScreenRect batch[64];
    size_t n = 0;
    for (auto* node = dirtyRects.first(); node; node = dirtyRects.next()) {
        batch[n++] = node->rect;
        if (n == std::size(batch)) {
            CopyRectUnion(background, target, batch, n);
            n = 0;
        }
    }
    CopyRectUnion(background, target, batch, n);
    dirtyRects.clear();
}

bool Game::render(Surface& target) {
    switch (state) {
        case GameState::MainMenu:
            RenderMainMenu(target);
            break;
        case GameState::LoadingStart:
            DrawLoadingCaption(images[3], target);
            setState(GameState::Loading);
            break;
        case GameState::Loading:
            RunLoadingStep(loadingStep);
            DrawLoadingProgress(target);
            ++loadingStep;
            break;
        case GameState::InstructionsLoading:
            DrawLoadingCaption(images[3], target);
            dirtyRects.clear();
            setState(GameState::Instructions);
            break;
        case GameState::Instructions:
            RenderInstructions(target);
            break;
        case GameState::InstructionsExit:
            setState(GameState::MainMenu);
            break;
        case GameState::CreditsLoading:
            dirtyRects.clear();
            stateTimer = 0;
            FillBlack(target);
            CopyOpaque(images[5], target, 0, kScreenHeight, 0, 0, images[5].width, images[5].height);
            setState(GameState::Credits);
            break;
        case GameState::Credits:
            RenderCredits(target);
            break;
        case GameState::CreditsExit:
            FillBlack(target);
            SetViewOrigin(0);
            setState(GameState::MainMenu);
            break;
        case GameState::Unused:
            break;
        default:
            if (IsDayScreen(state)) RenderDay(target);
            break;
    }
    DrawFrameRate(target);
    return true;
}

void Game::RenderMainMenu(Surface& target) {
    RestoreFrom(images[1], target);
    ScreenRect r = kNothing;
    if (stateTimer > 6000)
        uiSprites[19].Draw(&target, &r);
    else if (stateTimer > 3000)
        uiSprites[18].Draw(&target, &r);
    Record(r);
    if (musicEnabled) {
        r = kNothing;
        uiSprites[1].Draw(&target, &r);
        Record(r);
    }
    if (soundEnabled) {
        r = kNothing;
        uiSprites[0].Draw(&target, &r);
        Record(r);
    }
}

void Game::RenderDay(Surface& target) {
    RestoreFrom(images[0], target);
    auto draw = [&](const Sprite& sprite) {
        ScreenRect r = kNothing;
        sprite.Draw(&target, &r);
        Record(r);
    };
    if (state == GameState::DayIntro) {
        draw(uiSprites[20]);
        draw(daySprites[size_t(level % kDaysPerWeek)]);
    } else if (state == GameState::BonusIntro) {
        draw(uiSprites[21]);
    }

    // The clock is drawn at the same place every frame; its rectangle is recorded at once so that
    // the face is always repainted, whichever characters show.
    ScreenRect reported = clock.Draw(&target);
    Record(reported);
    // Each slot records the rectangle reported last in this frame: its own when drawn.
    for (Character& c : characters) {
        c.Draw(&target, &reported);
        Record(reported);
    }

    if (state != GameState::BonusRound) {
        const int16_t m = int16_t(layout::kMeterPixelsPerHit * float(meter));
        const Surface& bar = images[4];
        int32_t dx = layout::kMeter.x, dy = layout::kMeter.y, sx = 0, sy = 0;
        int32_t w = layout::kMeterWidth - m, h = layout::kMeterHeight;
        if (ClipBlit(bar, &target, dx, dy, sx, sy, w, h) && bar.ops && bar.ops->CopyKeyed)
            bar.ops->CopyKeyed(bar, &target, dx, dy, sx, sy, w, h);
        // Starts 5 columns right of the bar: the bar's first columns are the meter's rim, which
        // the background repaint never needs to touch.
        dirtyRects.pushFront({int16_t(layout::kMeter.x + 5), layout::kMeter.y,
                              int16_t(layout::kMeter.x + 5 + layout::kMeterWidth - m),
                              int16_t(layout::kMeter.y + layout::kMeterHeight)});
    }
    if (doubleTimer > 0) draw(superSprite);

    ScreenRect r = kNothing;
    digits.DrawNumber(&target, layout::kScore.x, layout::kScore.y, score, &r);
    Record(r);
    r = kNothing;
    digits.DrawNumber(&target, layout::kHighScore.x, layout::kHighScore.y, highScore, &r);
    Record(r);

    if (state == GameState::Fired) draw(uiSprites[2]);
    if (state == GameState::TimeExpired) draw(uiSprites[3]);
    for (const FloatingSprite& p : popups)
        draw(p);
    if (!musicEnabled) draw(uiSprites[4]);
    if (!soundEnabled) draw(uiSprites[5]);
    Sprite& face = uiSprites[22];
    for (int i = 0; i < promotions; ++i) {
        face.x = int16_t(layout::kPromotionFaceStep * i);
        face.y = 0;
        draw(face);
    }
}

void Game::RenderInstructions(Surface& target) {
    FillRectClipped(target, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    dirtyRects.clear();
    if (instructionStage == 0) {
        LoadInstructionArt();
        stateTimer = 0;
        instructionStage = 1;
        return;
    }
    if (instructionStage == 1) {
        // Drops the milliseconds of the long loading frame, so the fades start from zero.
        stateTimer = 0;
        instructionStage = 2;
    }
    uiSprites[8].Draw(&target, nullptr);
    const int32_t t = stateTimer;
    for (int k = 1; k <= 4; ++k) {
        const int32_t start = 2048 * (k - 1);
        if (t <= start) continue;
        const Sprite& text = uiSprites[size_t(8 + k)];
        const Sprite& picture = uiSprites[size_t(12 + k)];
        if (t < start + 2048) {
            const auto alpha = uint8_t(((t - start) / 8) % 256);
            text.DrawAlpha(&target, nullptr, alpha);
            picture.DrawAlpha(&target, nullptr, alpha);
        } else {
            text.Draw(&target, nullptr);
            picture.Draw(&target, nullptr);
        }
    }
    uiSprites[17].Draw(&target, nullptr);
}

void Game::RenderCredits(Surface&) {
    const int32_t t = stateTimer;
    if (t <= 0) return;
    const int32_t y = t / 40;  // one pixel every 40 ms
    if (y > PictureHeight(images[5]) + kScreenHeight) {
        setState(GameState::CreditsExit);
        SetViewOrigin(0);
    } else {
        SetViewOrigin(uint32_t(y) << 16);
    }
}

void Game::DrawFrameRate(Surface& target) {
    if (!showFrameRate) return;
    ++frameCount;
    if (frameCount > 100) {
        frameRate = frameMillis > 0 ? int32_t(100.0f / (float(frameMillis) * 0.001f)) : 0;
        std::snprintf(frameRateText.data(), frameRateText.size(), "FPS: %d", int(frameRate));
        frameCount = 0;
        frameMillis = 0;
    }
    // Shown only where the screen repaints its recorded rectangles from a background.
    if (!IsDrawnIncrementally(state)) return;
    ScreenRect r = kNothing;
    digits.DrawNumber(&target, layout::kFrameRate.x, layout::kFrameRate.y, frameRate, &r);
    Record(r);
}

}  // namespace bonko
