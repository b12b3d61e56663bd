// The handheld's key codes that every backend reports in its key messages and default key list:
// Return, Escape and the cursor keys. Letters are their upper-case ASCII code.
#pragma once

#include <cstdint>

namespace bonko::platform {

inline constexpr uint16_t kKeyReturn = 13;
inline constexpr uint16_t kKeyEscape = 0x1B;
inline constexpr uint16_t kKeyLeft = 0x25;
inline constexpr uint16_t kKeyUp = 0x26;
inline constexpr uint16_t kKeyRight = 0x27;
inline constexpr uint16_t kKeyDown = 0x28;

}  // namespace bonko::platform
