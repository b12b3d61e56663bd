// Message boxes in a page: a dialog of the page (the console has the text too); the program
// waits for the player to dismiss it without freezing the page. While the page closes, only the
// console gets it.
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/web/internal.h"
#include "platform/web/web.h"

namespace bonko {

void platform::ShowMessageBox(std::string_view text, std::string_view caption) {
    const std::string body(text), title = caption.empty() ? std::string("Error") : std::string(caption);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    if (!web::Closing()) bonko_web_message_box(body.c_str(), title.c_str());
}

}  // namespace bonko
