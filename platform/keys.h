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
