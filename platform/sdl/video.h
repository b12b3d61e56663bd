// What the SDL window and the SDL display share inside the backend: the SDL window behind a
// window handle, the display's presentation state that events change, and the mapping of window
// points to screen points.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/sdl/letterbox.h"
#include "platform/window.h"

namespace bonko::sdl {

// The SDL window of a live window handle; null for none.
SDL_Window* SdlWindowOf(platform::WindowHandle window);

// Gives `window` the game's icon.
void SetWindowIcon(SDL_Window* window);

// The display's side of window events.
void DisplayNeedsPresent();  // exposed, resized, toggled: show the last frame again
void DisplayLostTextures();  // the renderer lost its textures: upload the next frame anew
void ToggleFullScreen(SDL_Window* window);

// Milliseconds from the start of one frame to the start of the next: the display's refresh period,
// which vsync would impose anyway; the loop waits that long where nothing else does.
uint32_t FrameIntervalMs();

// True from an end signal (SIGINT, SIGTERM, SIGHUP) until the window loop takes it; safe from any
// thread.
bool EndSignalled();

// Closes the display and forgets its state (the backend's reset for tests).
void CloseDisplayForReset();

// The placement of the screen in `window` as it is now drawn (or would be, before the display is
// open), in output pixels, and the factor from window points to output pixels.
Letterbox PlacementIn(SDL_Window* window, double* pointsToPixelsX, double* pointsToPixelsY);

}  // namespace bonko::sdl
