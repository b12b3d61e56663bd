// Message boxes of the SDL2 backend; without a display the notice goes to stderr instead.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/message_box.h"

namespace bonko {

void platform::ShowMessageBox(std::string_view text, std::string_view caption) {
    const std::string body(text), title = caption.empty() ? std::string("Error") : std::string(caption);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
}

}  // namespace bonko
