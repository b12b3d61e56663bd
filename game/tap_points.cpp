// Where a tap hits a character, as the game's own hit rule decides it.
#include "game/tap_points.h"

namespace bonko {

std::optional<TapPoint> TapTarget(const Character& c) {
    // Visible rows are y + offset + 1 .. y + SlotSize - 1.
    const TapPoint middle{int16_t(c.x + SlotSize / 2), int16_t(c.y + (c.offset + SlotSize) / 2)};
    if (!c.TakesTapAt(middle.x, middle.y)) return std::nullopt;
    return middle;
}

std::optional<TapPoint> TapForKind(const Game& game, CharacterKind kind) {
    for (const Character& c : game.characters)
        if (c.kind == kind)
            if (const auto at = TapTarget(c)) return at;
    return std::nullopt;
}

}  // namespace bonko
