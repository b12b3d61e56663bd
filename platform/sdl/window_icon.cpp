// The window's icon: the picture of the hicolor icon (the boss of our own art on its tile), built
// into the program, so that task bars and window managers show the game's own.
#include <SDL.h>

#include "platform/sdl/video.h"
#include "window_icon_pixels.h"

namespace bonko {

void sdl::SetWindowIcon(SDL_Window* window) {
    static_assert(sizeof kWindowIconPixels == sizeof(uint32_t) * kWindowIconWidth * kWindowIconHeight);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(kWindowIconPixels),
                                                           kWindowIconWidth, kWindowIconHeight, 32,
                                                           kWindowIconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;  // a window without its icon still plays
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace bonko
