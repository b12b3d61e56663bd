// The handheld's key codes that every backend reports in its key messages and default key list:
// Return, Escape and the cursor keys. Letters are their upper-case ASCII code. Also the default key
// list of a backend with a keyboard (the desktop's and the browser's).
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace bonko::platform {

inline constexpr uint16_t kKeyReturn = 13;
inline constexpr uint16_t kKeyEscape = 0x1B;
inline constexpr uint16_t kKeyLeft = 0x25;
inline constexpr uint16_t kKeyUp = 0x26;
inline constexpr uint16_t kKeyRight = 0x27;
inline constexpr uint16_t kKeyDown = 0x28;

// Keys beyond the handheld's, which the game never sees as buttons: the translator in game/ turns
// them into taps, the frame pump takes the pause keys.
inline constexpr uint16_t kKeySpace = 0x20;
inline constexpr uint16_t kKeyPause = 0x13;
inline constexpr uint16_t kKeyP = 'P';
// The keypad's digits, with Num Lock on or off: kKeyPad1 + (digit - 1).
inline constexpr uint16_t kKeyPad1 = 0x61, kKeyPad9 = 0x69;
// The 3 x 3 letter block by physical position (QWERTY's R T Y / F G H / V B N), row by row from the
// top left: kKeyBlock0 + index. A backend reports these keys with their block code, never their letter.
inline constexpr uint16_t kKeyBlock0 = 0xC1, kKeyBlock8 = 0xC9;

// The buttons of a keyboard's default key list, the keys the README names: A, B and Start are
// letters, C is Escape.
inline constexpr uint16_t kButtonA = 'Z', kButtonB = 'X', kButtonC = kKeyEscape, kButtonStart = 'Q';

// A keyboard's default key list: the cursor keys, then the buttons A, B, C and Start.
inline KeyList KeyboardKeys() {
    const auto entry = [](uint16_t code) { return KeyEntry{int16_t(code), 0, 0}; };
    return {entry(kKeyUp),   entry(kKeyDown), entry(kKeyLeft), entry(kKeyRight),
            entry(kButtonA), entry(kButtonB), entry(kButtonC), entry(kButtonStart)};
}

}  // namespace bonko::platform
