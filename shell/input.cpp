// The input queue's list.
#include "shell/input.h"

#include <new>

namespace bonko {

bool EventList::append(const InputEvent& event) {
    Node* node = new (std::nothrow) Node{event};
    if (!node) return false;
    linkAfterTail(node);
    return true;
}

bool EventList::remove(Node* node) {
    if (!node) return false;
    // unlink reads the node's links and clears a cursor resting on it, so it must run before the
    // delete.
    unlink(node);
    delete node;
    return true;
}

}  // namespace bonko
