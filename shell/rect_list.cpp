// The dirty-rectangle list.
#include "shell/rect_list.h"

#include <new>

namespace bonko {

// Nodes move between the live list and the singly linked spare_ chain, so pushFront asks the heap
// only when no spare is left; the destructor frees that chain.
RectList::~RectList() {
    while (spare_) {
        RectNode* next = spare_->next;
        delete spare_;
        spare_ = next;
    }
}

bool RectList::pushFront(const ScreenRect& rect) {
    RectNode* node = spare_;
    if (node) {
        spare_ = node->next;
        node->rect = rect;
    } else {
        node = new (std::nothrow) RectNode{rect};
        if (!node) return false;
    }
    linkBeforeHead(node);
    return true;
}

void RectList::clear() {
    RectNode* chain = release();
    while (chain) {
        // Saved first, because pushing the node onto spare_ overwrites its link.
        RectNode* next = chain->next;
        chain->next = spare_;
        spare_ = chain;
        chain = next;
    }
}

}  // namespace bonko
