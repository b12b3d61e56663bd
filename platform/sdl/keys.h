// The desktop's keys in the handheld's key codes, and a game controller's buttons and stick in the
// seam's pad messages.
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/keys.h"
#include "platform/window.h"

namespace bonko::sdl {

// The handheld key code of a key; 0 for a key the game has no code for. The keypad's digits (Num
// Lock on or off) and the letter block go by where the key sits (`scancode`), everything else by
// what it says (`key`), so the block sits the same on QWERTY, AZERTY and QWERTZ.
uint16_t KeyCodeFor(SDL_Scancode scancode, SDL_Keycode key);

// The pad button of a game controller button; none for the ones the game has no use for (the
// sticks' presses, the shoulders, the guide button, the extra ones).
std::optional<platform::PadButton> PadButtonFor(SDL_GameControllerButton button);

// A stick this close to the middle is in the middle: worn sticks never rest at 0.
inline constexpr int kStickDeadZone = 8000;
// The stick is reported in steps this large, so that a resting thumb's jitter is no stream of
// messages (and of lines in a recording); 32 steps a side still tell far more than 8 directions.
inline constexpr int kStickStep = 1024;

struct StickPoint {
    int16_t x = 0, y = 0;
    bool operator==(const StickPoint&) const = default;
};

// A stick's position as the seam has it: each axis -32767..32767 (y = -32767 up, as SDL has it),
// in whole steps, and the middle inside the dead zone, a circle round the middle.
StickPoint StickFor(int rawX, int rawY);

}  // namespace bonko::sdl
