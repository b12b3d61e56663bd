// The desktop's keys in the handheld's key codes, and the eight buttons of the default key list.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "platform/display.h"
#include "platform/keys.h"

namespace bonko::sdl {

// Key codes of the default key list's buttons besides the cursor keys. A, B and Start are letters
// (their upper-case ASCII code), C is Escape: the keys the README names.
inline constexpr uint16_t kButtonA = 'Z', kButtonB = 'X', kButtonC = platform::kKeyEscape, kButtonStart = 'Q';

// The handheld key code of an SDL key; 0 for a key the game has no code for.
uint16_t KeyCodeFor(SDL_Keycode key);

platform::KeyList DefaultKeys();

}  // namespace bonko::sdl
