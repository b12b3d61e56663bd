// Drawing every screen. Menu and day screens are drawn incrementally: each element drawn records
// the rectangle it covered, and the next frame first repaints exactly those rectangles from the
// screen's background. The loading, instructions and credits screens draw on black instead.
#include <cstdio>
#include <iterator>
#include <type_traits>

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

// Pushes `rect` when the drawing just done reported one.
void Record(RectList& rects, const ScreenRect& rect) {
    if (rect != kNothing) rects.pushFront(rect);
}

// Repaints the rectangles of `rects` from `background` and empties the list.
void RestoreFrom(const Surface& background, Surface& target, RectList& rects) {
    // Repainted as one region per batch: a frame's rectangles are many, small and overlapping
    // (row neighbours, the clock under the back row), and copied one by one they would spend more
    // on starting rows, and on pixels copied twice, than on the pixels themselves.
    ScreenRect batch[64];
    size_t n = 0;
    for (auto* node = rects.first(); node; node = rects.next()) {
        batch[n++] = node->rect;
        if (n == std::size(batch)) {
            CopyRectUnion(background, target, batch, n);
            n = 0;
        }
    }
    CopyRectUnion(background, target, batch, n);
    rects.clear();
}

void DrawRecorded(const Sprite& sprite, Surface& target, RectList& rects) {
    ScreenRect r = kNothing;
    sprite.Draw(&target, &r);
    Record(rects, r);
}

// What a drawing moves into place before it draws (a character's sprite, the small faces): the
// game's own in its frame, a copy in a frame drawn from scratch beside it. The copy ends where the
// game's own already is, since both are placed from the same state.
template <class G, class T>
decltype(auto) Placeable(T& item) {
    if constexpr (std::is_const_v<G>)
        return std::remove_const_t<T>(item);
    else
        return (item);
}

// The screens drawn incrementally repaint the rectangles in `rects` and draw over them; `rects`
// comes out as the rectangles this frame records. `G` is Game for the game's own frame, and const
// Game for the frame RenderFromScratch draws without changing the game.
template <class G>
void DrawMainMenu(G& game, Surface& target, RectList& rects) {
    RestoreFrom(game.images[1], target, rects);
    ScreenRect r = kNothing;
    if (game.stateTimer > 6000)
        game.uiSprites[19].Draw(&target, &r);
    else if (game.stateTimer > 3000)
        game.uiSprites[18].Draw(&target, &r);
    Record(rects, r);
    if (musicEnabled) DrawRecorded(game.uiSprites[1], target, rects);
    if (soundEnabled) DrawRecorded(game.uiSprites[0], target, rects);
}

template <class G>
void DrawDay(G& game, Surface& target, RectList& rects) {
    RestoreFrom(game.images[0], target, rects);
    auto draw = [&](const Sprite& sprite) { DrawRecorded(sprite, target, rects); };
    if (game.state == GameState::DayIntro) {
        draw(game.uiSprites[20]);
        draw(game.daySprites[size_t(game.level % kDaysPerWeek)]);
    } else if (game.state == GameState::BonusIntro) {
        draw(game.uiSprites[21]);
    }

    // The clock is drawn at the same place every frame; its rectangle is recorded at once so that
    // the face is always repainted, whichever characters show.
    ScreenRect reported = game.clock.Draw(&target);
    Record(rects, reported);
    // Each slot records the rectangle reported last in this frame: its own when drawn.
    for (auto& c : game.characters) {
        Placeable<G>(c).Draw(&target, &reported);
        Record(rects, reported);
    }

    if (game.state != GameState::BonusRound) {
        const int16_t m = int16_t(layout::kMeterPixelsPerHit * float(game.meter));
        const Surface& bar = game.images[4];
        int32_t dx = layout::kMeter.x, dy = layout::kMeter.y, sx = 0, sy = 0;
        int32_t w = layout::kMeterWidth - m, h = layout::kMeterHeight;
        if (ClipBlit(bar, &target, dx, dy, sx, sy, w, h) && bar.ops && bar.ops->CopyKeyed)
            bar.ops->CopyKeyed(bar, &target, dx, dy, sx, sy, w, h);
        // Starts 5 columns right of the bar: the bar's first columns are the meter's rim, which
        // the background repaint never needs to touch.
        rects.pushFront({int16_t(layout::kMeter.x + 5), layout::kMeter.y,
                         int16_t(layout::kMeter.x + 5 + layout::kMeterWidth - m),
                         int16_t(layout::kMeter.y + layout::kMeterHeight)});
    }
    if (game.doubleTimer > 0) draw(game.superSprite);

    ScreenRect r = kNothing;
    game.digits.DrawNumber(&target, layout::kScore.x, layout::kScore.y, game.score, &r);
    Record(rects, r);
    r = kNothing;
    game.digits.DrawNumber(&target, layout::kHighScore.x, layout::kHighScore.y, game.highScore, &r);
    Record(rects, r);

    if (game.state == GameState::Fired) draw(game.uiSprites[2]);
    if (game.state == GameState::TimeExpired) draw(game.uiSprites[3]);
    for (const FloatingSprite& p : game.popups)
        draw(p);
    if (!musicEnabled) draw(game.uiSprites[4]);
    if (!soundEnabled) draw(game.uiSprites[5]);
    auto&& face = Placeable<G>(game.uiSprites[22]);
    for (int i = 0; i < game.promotions; ++i) {
        face.x = int16_t(layout::kPromotionFaceStep * i);
        face.y = 0;
        draw(face);
    }
}

// The shown frame rate, on the screens that repaint their recorded rectangles from a background.
void DrawFrameRateDigits(const Game& game, Surface& target, RectList& rects) {
    if (!game.showFrameRate || !IsDrawnIncrementally(game.state)) return;
    ScreenRect r = kNothing;
    game.digits.DrawNumber(&target, layout::kFrameRate.x, layout::kFrameRate.y, game.frameRate, &r);
    Record(rects, r);
}

}  // namespace

bool Game::render(Surface& target) {
    switch (state) {
        case GameState::MainMenu:
            DrawMainMenu(*this, target, dirtyRects);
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
            if (IsDayScreen(state)) DrawDay(*this, target, dirtyRects);
            break;
    }
    DrawFrameRate(target);
    return true;
}

bool Game::RenderFromScratch(Surface& target, RectList& recorded) const {
    if (!IsDrawnIncrementally(state)) return false;
    recorded.clear();
    recorded.pushFront(kFullScreenRect);
    if (state == GameState::MainMenu)
        DrawMainMenu(*this, target, recorded);
    else
        DrawDay(*this, target, recorded);
    DrawFrameRateDigits(*this, target, recorded);
    return true;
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
    DrawFrameRateDigits(*this, target, dirtyRects);
}

}  // namespace bonko
