// Frame presentation: the back buffer, the display surface, and the five routines that move the
// visible 240 x 320 window of the back buffer into the display's frame buffer.
#pragma once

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

// Program-wide presentation state.
extern Surface BackBuffer;
extern Surface DisplaySurface;
extern platform::DisplayProperties displayProperties;
extern ViewOriginPoint ViewOrigin;
extern bool DisplayActive;
extern PresentRoutine Presenter;  // PresentPortrait until ChoosePresenter runs

// Reads the display properties, zeroes the view origin and picks the present routine. Returns
// the tick count it read, which the caller keeps as the time of the previous frame.
uint32_t ChoosePresenter();

// Reads the display properties again, sets up the display surface and sets `format` to the game's
// pixel format chosen from the format flags (unchanged when none of them names a format). False
// when the display cannot be used.
bool SetUpDisplaySurfaces(PixelFormat& format);

// Creates the 240 x 320 back buffer in the game's format (the last graphics step of opening).
bool CreateBackBuffer(PixelFormat format);

// x in the low and y in the high 16 bits; clamped to the back buffer.
void SetViewOrigin(uint32_t packedXY);

// Re-creates the back buffer at a size no smaller than the display; false and unchanged otherwise.
bool ResizeBackBuffer(uint32_t width, uint32_t height);

}  // namespace bonko
