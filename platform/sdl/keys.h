// The desktop's keys in the handheld's key codes, and the eight buttons of the default key list.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "platform/display.h"

namespace bonko::sdl {

// Key codes of the default key list's buttons. A, B and Start are letters (their upper-case ASCII
// code), C is Escape: the keys the README names.
inline constexpr uint16_t kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
inline constexpr uint16_t kKeyEscape = 0x1B;
inline constexpr uint16_t kButtonA = 'Z', kButtonB = 'X', kButtonC = kKeyEscape, kButtonStart = 'Q';

// The handheld key code of an SDL key; 0 for a key the game has no code for.
uint16_t KeyCodeFor(SDL_Keycode key);

platform::KeyList DefaultKeys();

}  // namespace bonko::sdl
