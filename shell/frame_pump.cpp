// One frame per paint: elapsed time, update, present; the paused picture instead while paused.
#include "shell/frame_pump.h"

#include <cstring>

#include "graphics/presenter.h"
#include "platform/clock.h"
#include "shell/application.h"
#include "shell/paused_picture.h"

namespace bonko {

namespace {

// Reaches the render hooks through their void pointer. It lives on OnPaint's stack, so it is good
// only for the one Presenter call.
struct OverlayContext {
    Application* app;
    FramePump* pump;
    // True only once a copy exists. Drawing and restoring both depend on it, so nothing is drawn
    // over a frame that could not be put back.
    bool saved = false;
};

void SaveBackBuffer(OverlayContext& c, const Surface& backBuffer) {
    const size_t bytes = size_t(backBuffer.stride) * size_t(backBuffer.height);
    if (!backBuffer.pixels || bytes == 0) return;
    c.pump->underOverlay.assign(backBuffer.pixels, backBuffer.pixels + bytes);
    c.saved = true;
}

void RestoreBackBuffer(OverlayContext& c) {
    const size_t bytes = size_t(BackBuffer.stride) * size_t(BackBuffer.height);
    // The copy goes back only into a buffer of the same byte count; with any other size the memcpy
    // could run past its end.
    if (c.saved && BackBuffer.pixels && bytes == c.pump->underOverlay.size())
        std::memcpy(BackBuffer.pixels, c.pump->underOverlay.data(), bytes);
}

bool RenderApplication(void* context, Surface& backBuffer) {
    return static_cast<Application*>(context)->render(backBuffer);
}

bool RenderWithOverlay(void* context, Surface& backBuffer) {
    auto& c = *static_cast<OverlayContext*>(context);
    const bool rendered = c.app->render(backBuffer);
    SaveBackBuffer(c, backBuffer);
    if (c.saved) c.app->drawOverlay(backBuffer);
    return rendered;
}

// The game is not asked to render while paused: its last frame is still in the back buffer.
bool RenderPaused(void* context, Surface& backBuffer) {
    auto& c = *static_cast<OverlayContext*>(context);
    SaveBackBuffer(c, backBuffer);
    if (c.saved) DrawPausedPicture(backBuffer);
    return true;
}

}  // namespace

bool FramePump::OnPaint(Application* app) {
    if (!app) return frameLoopRunning;
    const uint32_t now = platform::TickCount();
    if (paused) {
        // Kept current while paused too, though the first frame after the resume ignores it and
        // counts 0.
        lastFrameTick = now;
        OverlayContext c{app, this};
        Presenter(RenderHook{RenderPaused, &c});
        RestoreBackBuffer(c);
        return frameLoopRunning;
    }
    // Unsigned, so a wrapped counter still works.
    const uint32_t elapsed = resumed ? 0 : now - lastFrameTick;
    lastFrameTick = now;
    resumed = false;
    // A frame 16 ms after the last gives update(16, 0.016f); the first after a resume gives
    // update(0, 0.0f).
    app->update(int32_t(elapsed), float(elapsed) * 0.001f);
    // Asked after update, so an overlay that update opens or closes counts for this same frame.
    if (app->overlayShown()) {
        OverlayContext c{app, this};
        Presenter(RenderHook{RenderWithOverlay, &c});
        RestoreBackBuffer(c);
    } else {
        Presenter(RenderHook{RenderApplication, app});
    }
    return frameLoopRunning;
}

void FramePump::TogglePause(Application* app) {
    paused = !paused;
    // Pausing again before a frame has run clears the mark as well.
    resumed = !paused;
    lastFrameTick = platform::TickCount();
    if (app) app->setPaused(paused);
}

}  // namespace bonko
