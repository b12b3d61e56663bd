// The desktop's keys in the handheld's key codes.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "platform/keys.h"

namespace bonko::sdl {

// The handheld key code of an SDL key; 0 for a key the game has no code for.
uint16_t KeyCodeFor(SDL_Keycode key);

}  // namespace bonko::sdl
