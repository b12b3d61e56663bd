// The scripted virtual game controller of the window tests (BONKO_VIRTUAL_PAD).
#include "platform/sdl/virtual_pad.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace bonko::sdl {
namespace {

struct VirtualPad {
    int fd = -1;
    std::string pending;  // the start of a line whose end has not been written yet
    SDL_Joystick* joystick = nullptr;
};

VirtualPad pad;

void Attach() {
    if (pad.joystick) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "BONKO test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || !(pad.joystick = SDL_JoystickOpen(index)))
        std::fprintf(stderr, "BONKO: the virtual pad could not be attached: %s\n", SDL_GetError());
}

void Detach() {
    if (!pad.joystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad.joystick);
    SDL_JoystickClose(pad.joystick);
    pad.joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

bool Apply(std::string_view line) {
    if (line == "detach") return Detach(), true;
    if (line == "attach") return Attach(), true;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || !pad.joystick) return false;
    const std::string name(line.substr(0, space));
    const std::string_view what = line.substr(space + 1);
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID && (what == "down" || what == "up"))
        return SDL_JoystickSetVirtualButton(pad.joystick, button, what == "down") == 0;
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    int value = 0;
    const auto [end, ec] = std::from_chars(what.data(), what.data() + what.size(), value);
    if (axis == SDL_CONTROLLER_AXIS_INVALID || ec != std::errc() || end != what.data() + what.size() ||
        value < -32768 || value > 32767)
        return false;
    return SDL_JoystickSetVirtualAxis(pad.joystick, axis, Sint16(value)) == 0;
}

}  // namespace

void AttachVirtualPadIfAsked() {
    const char* path = SDL_getenv("BONKO_VIRTUAL_PAD");
    if (!path || !path[0] || pad.fd >= 0) return;
    pad.fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (pad.fd < 0) {
        std::fprintf(stderr, "BONKO: the virtual pad's script %s cannot be read\n", path);
        return;
    }
    Attach();
}

void DriveVirtualPad() {
    if (pad.fd < 0) return;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pad.fd, buffer, sizeof buffer)) > 0) {
        pad.pending.append(buffer, size_t(n));
        for (size_t end; (end = pad.pending.find('\n')) != std::string::npos;) {
            std::string line = pad.pending.substr(0, end);
            pad.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] != '#' && !Apply(line))
                std::fprintf(stderr, "BONKO: the virtual pad skips '%s'\n", line.c_str());
            // SDL reads a virtual controller's state, not its changes: each line is looked at on
            // its own, so that a press and its release in one go are both seen.
            SDL_JoystickUpdate();
        }
        // A script never needs long lines; a runaway one is dropped rather than kept.
        if (pad.pending.size() > 4096) pad.pending.clear();
    }
}

}  // namespace bonko::sdl
