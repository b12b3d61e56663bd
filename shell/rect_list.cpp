// The dirty-rectangle list.
#include "shell/rect_list.h"

#include <new>

namespace bonko {

bool RectList::pushFront(const ScreenRect& rect) {
    Node* node = new (std::nothrow) Node{rect};
    if (!node) return false;
    linkBeforeHead(node);
    return true;
}

}  // namespace bonko
