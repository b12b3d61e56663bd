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

    EventList inputQueue;
    RectList dirtyRects;
    PixelFormat pixelFormat = PixelFormat::Rgb565;
};

// theApp, the one application object, is in the shell's process state.

}  // namespace bonko
