// Frame presentation: the back buffer, the display surface, and the five routines that move the
// visible 240 x 320 window of the back buffer into the display's frame buffer, as much of it as
// the display holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"
#include "platform/display.h"

namespace bonko {

// The game's render operation, as the presenters call it once per presented frame.
struct RenderHook {
    bool (*render)(void* context, Surface& backBuffer) = nullptr;
    void* context = nullptr;
};

// One present routine: 0 when nothing was presented, else the display's end-of-frame status.
using PresentRoutine = int (*)(const RenderHook& hook);

int PresentDirect(const RenderHook& hook);
int PresentPortrait(const RenderHook& hook);
int PresentPortraitInverted(const RenderHook& hook);
int PresentLandscape(const RenderHook& hook);
int PresentLandscapeInverted(const RenderHook& hook);

struct ViewOriginPoint {
    int16_t x = 0;
    int16_t y = 0;
};

// What SetUpDisplaySurfaces accepted: the part of the window the display shows (its own size, at
// most 240 x 320), the bytes of one pixel and the pitches. Empty until then, and after a display
// was refused: the routines then move nothing.
struct TransferPlan {
    int columns = 0;
    int rows = 0;
    int bytes = 0;
    ptrdiff_t xPitch = 0;
    ptrdiff_t yPitch = 0;
};

// The graphics layer's process-wide state: the presentation's, in one place with one reset.
struct GraphicsProcess {
    Surface BackBuffer;
    Surface DisplaySurface;
    platform::DisplayProperties displayProperties;
    ViewOriginPoint ViewOrigin;
    bool DisplayActive = true;
    PresentRoutine Presenter = PresentPortrait;  // until ChoosePresenter runs
    TransferPlan plan;

    // As at the start of the process: no back buffer, no display accepted, the origin at 0.
    void Reset();
};
extern GraphicsProcess graphicsProcess;

// The names the presenters, the shell and the game use.
inline Surface& BackBuffer = graphicsProcess.BackBuffer;
inline Surface& DisplaySurface = graphicsProcess.DisplaySurface;
inline platform::DisplayProperties& displayProperties = graphicsProcess.displayProperties;
inline ViewOriginPoint& ViewOrigin = graphicsProcess.ViewOrigin;
inline bool& DisplayActive = graphicsProcess.DisplayActive;
inline PresentRoutine& Presenter = graphicsProcess.Presenter;

// Reads the display properties, zeroes the view origin and picks the present routine. Returns
// the tick count it read, which the caller keeps as the time of the previous frame.
uint32_t ChoosePresenter();

// Reads the display properties again and sets up the display surface. `format` comes in as the
// game's current pixel format and goes out as the one the format flags choose (unchanged when
// none of them names a format). False, with `format` and the display surface left alone, for a
// display no routine can present: a depth that is not the chosen format's, a zero size, or pitches
// under which pixels would overlap. Until it has accepted a display, nothing is transferred.
bool SetUpDisplaySurfaces(PixelFormat& format);

// Creates the 240 x 320 back buffer in the game's format (the last graphics step of opening).
bool CreateBackBuffer(PixelFormat format);

// x in the low and y in the high 16 bits; clamped so that the 240 x 320 window lies inside the
// back buffer, and at 0.
void SetViewOrigin(uint32_t packedXY);

// Re-creates the back buffer at a size holding the 240 x 320 window; false and unchanged otherwise.
bool ResizeBackBuffer(uint32_t width, uint32_t height);

}  // namespace bonko
