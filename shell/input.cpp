// The input queue's list.
#include "shell/input.h"

#include <new>

namespace bonko {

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

}  // namespace bonko
