// The size of the game's screen: the portrait picture every frame is drawn for, the window every
// backend opens for it and the display it is shown on by default.
#pragma once

namespace bonko::platform {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;

}  // namespace bonko::platform
