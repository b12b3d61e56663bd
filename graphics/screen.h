// The size of the game's screen, under the names the layers above the seam use; the numbers are
// the seam's (platform/screen.h).
#pragma once

#include "platform/screen.h"

namespace bonko {

using platform::kScreenHeight;
using platform::kScreenWidth;

}  // namespace bonko
