// SDL keys to the handheld's key codes.
#include "platform/sdl/keys.h"

#include "platform/window.h"

namespace bonko::sdl {

uint16_t KeyCodeFor(SDL_Keycode key) {
    // SDL's letter codes are the lower-case ASCII values, so the offset from SDLK_a is added to
    // 'A': SDLK_c gives 'A' + 2 = 'C', whether or not Shift is held.
    if (key >= SDLK_a && key <= SDLK_z) return uint16_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint16_t('0' + (key - SDLK_0));
    // F1 to F12 are consecutive in SDL, so F5 gives 0x70 + 4 = 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12) return uint16_t(0x70 + (key - SDLK_F1));
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_RETURN2:
            return platform::kKeyReturn;
        case SDLK_LEFT:
            return platform::kKeyLeft;
        case SDLK_UP:
            return platform::kKeyUp;
        case SDLK_RIGHT:
            return platform::kKeyRight;
        case SDLK_DOWN:
            return platform::kKeyDown;
        case SDLK_ESCAPE:
            return platform::kKeyEscape;
        case SDLK_SPACE:
            return 0x20;
        case SDLK_BACKSPACE:
            return 0x08;
        case SDLK_TAB:
            return 0x09;
        // SdlWindows::Key posts no message for 0.
        default:
            return 0;
    }
}

}  // namespace bonko::sdl
