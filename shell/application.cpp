// Application base behaviour and the two intrusive lists it owns.
#include "shell/application.h"

#include <cstdio>
#include <new>

#include "platform/message_box.h"

namespace bonko {

Application* theApp = nullptr;

bool EventList::append(const InputEvent& event) {
    Node* node = new (std::nothrow) Node{event, nullptr, tail_};
    if (!node) return false;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    return true;
}

bool EventList::remove(Node* node) {
    if (!node) return false;
    if (node->prev)
        node->prev->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail_ = node->prev;
    if (cursor_ == node) cursor_ = nullptr;
    delete node;
    return true;
}

void EventList::clear() {
    for (Node* node = head_; node;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = cursor_ = nullptr;
}

bool RectList::pushFront(const ScreenRect& rect) {
    Node* node = new (std::nothrow) Node{rect, head_, nullptr};
    if (!node) return false;
    if (head_)
        head_->prev = node;
    else
        tail_ = node;
    head_ = node;
    return true;
}

void RectList::clear() {
    for (Node* node = head_; node;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = cursor_ = nullptr;
}

bool Application::update(int32_t, float) {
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
    while (inputQueue.head())
        inputQueue.remove(inputQueue.head());
    return true;
}

}  // namespace bonko
