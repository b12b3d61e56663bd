// Message boxes of the SDL2 backend: every notice also goes to stderr, where it stays readable
// when no box can be shown (no display) and in logs.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/message_box.h"

namespace bonko {

void platform::ShowMessageBox(std::string_view text, std::string_view caption) {
    const std::string body(text), title = caption.empty() ? std::string("Error") : std::string(caption);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(), nullptr);
}

}  // namespace bonko
