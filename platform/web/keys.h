// The browser's keys in the handheld's key codes: the page (library.js) turns KeyboardEvent codes
// into these, the same the desktop gives (see the README's key table).
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace bonko::web {

inline constexpr uint16_t kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
inline constexpr uint16_t kKeyEscape = 0x1B;
inline constexpr uint16_t kButtonA = 'Z', kButtonB = 'X', kButtonC = kKeyEscape, kButtonStart = 'Q';

inline platform::KeyList DefaultKeys() {
    const auto entry = [](uint16_t code) { return platform::KeyEntry{int16_t(code), 0, 0}; };
    return {entry(kKeyUp),   entry(kKeyDown), entry(kKeyLeft), entry(kKeyRight),
            entry(kButtonA), entry(kButtonB), entry(kButtonC), entry(kButtonStart)};
}

}  // namespace bonko::web
