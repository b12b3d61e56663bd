// The tap points of the slots.
#include "game/tap_points.h"

#include "game/game.h"
#include "game/layout.h"

namespace bonko {

// With offset 0 the point is the slot's centre; with offset SlotSize / 2 it lies about three
// quarters down, midway through the rows still showing.
std::optional<TapPoint> CharacterTapPoint(const Character& c) {
    // Visible rows are y + offset + 1 .. y + SlotSize - 1.
    const TapPoint middle{int16_t(c.x + SlotSize / 2), int16_t(c.y + (c.offset + SlotSize) / 2)};
    if (!c.TakesTapAt(middle.x, middle.y)) return std::nullopt;
    return middle;
}

TapPoint SlotTapPoint(const Game& game, int slot) {
    if (slot >= 0 && size_t(slot) < game.characters.size())
        if (const auto at = CharacterTapPoint(game.characters[size_t(slot)])) return *at;
    // Slots out of range are clamped: -1 gives slot 0's centre, 12 gives slot 8's.
    const layout::Point corner = layout::kSlots[size_t(slot < 0 ? 0 : slot > 8 ? 8 : slot)];
    return {int16_t(corner.x + SlotSize / 2), int16_t(corner.y + SlotSize / 2)};
}

// A character of the right kind that takes no tap is passed over, and the search goes on.
std::optional<TapPoint> TapForKind(const Game& game, CharacterKind kind) {
    for (const Character& c : game.characters)
        if (c.kind == kind)
            if (const auto at = CharacterTapPoint(c)) return at;
    return std::nullopt;
}

}  // namespace bonko
