// SDL keys to the handheld's key codes; SDL game controller input to the seam's pad messages.
#include "platform/sdl/keys.h"

namespace bonko::sdl {

namespace {

// The letter block by position, row by row from the top left: QWERTY's R T Y / F G H / V B N.
constexpr SDL_Scancode kBlock[] = {SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y,
                                   SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H,
                                   SDL_SCANCODE_V, SDL_SCANCODE_B, SDL_SCANCODE_N};

}  // namespace

uint16_t KeyCodeFor(SDL_Scancode scancode, SDL_Keycode key) {
    // SDL numbers the keypad 1..9, then 0: with Num Lock off the keys say End, Down and so on, but
    // they sit where they sit.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return uint16_t(platform::kKeyPad1 + (scancode - SDL_SCANCODE_KP_1));
    for (int i = 0; i < 9; ++i)
        if (scancode == kBlock[i]) return uint16_t(platform::kKeyBlock0 + i);
    if (key >= SDLK_a && key <= SDLK_z) return uint16_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint16_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return uint16_t(0x70 + (key - SDLK_F1));
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_RETURN2:
            return platform::kKeyReturn;
        case SDLK_LEFT:
            return platform::kKeyLeft;
        case SDLK_UP:
            return platform::kKeyUp;
        case SDLK_RIGHT:
            return platform::kKeyRight;
        case SDLK_DOWN:
            return platform::kKeyDown;
        case SDLK_ESCAPE:
            return platform::kKeyEscape;
        case SDLK_SPACE:
            return platform::kKeySpace;
        case SDLK_PAUSE:
            return platform::kKeyPause;
        case SDLK_BACKSPACE:
            return 0x08;
        case SDLK_TAB:
            return 0x09;
        default:
            return 0;
    }
}

std::optional<platform::PadButton> PadButtonFor(SDL_GameControllerButton button) {
    using platform::PadButton;
    // SDL names the face buttons by place: A is the south one whatever the pad prints on it.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::a;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::b;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::x;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::right;
        default:
            return std::nullopt;
    }
}

StickPoint StickFor(int rawX, int rawY) {
    const auto clamp = [](int v) { return v < -32767 ? -32767 : v > 32767 ? 32767 : v; };
    const int x = clamp(rawX), y = clamp(rawY);
    if (int64_t(x) * x + int64_t(y) * y < int64_t(kStickDeadZone) * kStickDeadZone) return {};
    // To the nearest step, halves away from the middle; the ends stay the ends.
    const auto step = [&](int v) {
        const int n = (v < 0 ? v - kStickStep / 2 : v + kStickStep / 2) / kStickStep;
        return int16_t(clamp(n * kStickStep));
    };
    return {step(x), step(y)};
}

}  // namespace bonko::sdl
