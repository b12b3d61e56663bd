// The tap test of a button.
#include "game/button.h"

namespace bonko {

bool Button::Hit(int16_t tapX, int16_t tapY) {
    if (!enabled) return false;
    const int32_t dx = tapX - x, dy = tapY - y;
    if (dx < left || dx > right || dy < top || dy > bottom) return false;
    enabled = false;
    return true;
}

}  // namespace bonko
