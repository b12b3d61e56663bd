// Recorded message boxes: a headless run never blocks on a notice, and tests can read them back.
#include <cstdio>
#include <mutex>

#include "platform/headless/headless.h"
#include "platform/message_box.h"

namespace bonko {
namespace {

std::mutex boxesMutex;
std::vector<headless::MessageBoxRecord> boxes;
bool echo = true;

}  // namespace

void platform::ShowMessageBox(std::string_view text, std::string_view caption) {
    std::lock_guard lock(boxesMutex);
    boxes.push_back({std::string(text), std::string(caption)});
    if (echo)
        std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                     text.data());
}

const std::vector<headless::MessageBoxRecord>& headless::MessageBoxes() {
    return boxes;
}

void headless::ClearMessageBoxes() {
    std::lock_guard lock(boxesMutex);
    boxes.clear();
}

void headless::SetMessageBoxEcho(bool on) {
    echo = on;
}

}  // namespace bonko
