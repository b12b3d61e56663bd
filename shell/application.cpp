// Application base behaviour.
#include "shell/application.h"

#include <cstdio>

#include "platform/message_box.h"

namespace bonko {

bool Application::update(int32_t, float) {
    // The queue is emptied on each update even though the elapsed time goes unused; an override
    // that skips this call lets events pile up.
    processInput();
    return true;
}

bool Application::render(Surface&) {
    return true;
}

bool Application::queueInput(uint32_t code, uint32_t tick, int16_t x, int16_t y) {
    inputQueue.append(InputEvent{code, tick, x, y});  // a lost event is not reported
    return true;
}

bool Application::processInput() {
    for (auto* node = inputQueue.first(); node; node = inputQueue.next()) {
        char text[1001];
        std::snprintf(text, sizeof text, "Input Event: %d   at x: %d   y: %d", int(node->event.code),
                      int(uint16_t(node->event.x)), int(uint16_t(node->event.y)));
        platform::ShowMessageBox(text, "Input Test");
    }
    // Nodes are freed in a second pass because remove clears the cursor on the node it frees, so
    // next() would end the walk after one event.
    while (inputQueue.head())
        inputQueue.remove(inputQueue.head());
    return true;
}

}  // namespace bonko
