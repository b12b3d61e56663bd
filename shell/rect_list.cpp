// The dirty-rectangle list.
#include "shell/rect_list.h"

#include <new>

namespace bonko {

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

}  // namespace bonko
