// The size of the game's screen: the portrait window every frame is drawn for.
#pragma once

namespace bonko {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;

}  // namespace bonko
