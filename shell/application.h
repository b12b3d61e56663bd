// The application framework: the base class the game fills in, with its input queue and dirty list.
#pragma once

#include <cstdint>

#include "graphics/pixel_format.h"
#include "graphics/screen.h"
#include "graphics/screen_rect.h"
#include "shell/input.h"
#include "shell/process.h"
#include "shell/rect_list.h"

namespace bonko {

struct Surface;

// The rectangle that marks the whole screen dirty.
inline constexpr ScreenRect kFullScreenRect{0, 0, kScreenWidth, kScreenHeight};

// Base of the one application object. The seven operations keep their slot order; every one
// answers true for success, and the callers of update, render and queueInput ignore the answer.
class Application {
  public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application() = default;

    virtual bool init() { return true; }
    virtual bool shutdown() { return true; }
    virtual bool update(int32_t elapsedMs, float elapsedSeconds);
    virtual bool render(Surface& backBuffer);
    virtual bool reserved() { return true; }
    virtual bool queueInput(uint32_t code, uint32_t tick, int16_t x, int16_t y);
    // Diagnostic default: one "Input Test" message box per queued event, then an empty queue.
    virtual bool processInput();

    // Beyond the seven: the input the handheld never had, and what the window draws over the game.
    // A message from the backend, before the window procedure handles it; true when it was taken
    // and nothing else must see it.
    virtual bool translateInput(uint32_t message, uintptr_t first, intptr_t second) {
        (void)message, (void)first, (void)second;
        return false;
    }
    // True when drawOverlay has something to draw over the next frame. What it draws is shown for
    // that frame only: the back buffer is put back as render left it.
    virtual bool overlayShown() { return false; }
    virtual void drawOverlay(Surface& backBuffer) { (void)backBuffer; }
    // The frame pump paused (true) or resumed: what plays on by itself (music) holds still.
    virtual void setPaused(bool paused) { (void)paused; }

    EventList inputQueue;
    RectList dirtyRects;
    PixelFormat pixelFormat = PixelFormat::Rgb565;
};

// theApp, the one application object, is in the shell's process state.

}  // namespace bonko
