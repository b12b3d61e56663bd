// The list of screen rectangles the next frame repaints.
#pragma once

#include "graphics/screen_rect.h"
#include "shell/linked_list.h"

namespace bonko {

struct RectNode {
    ScreenRect rect;
    RectNode* next = nullptr;
    RectNode* prev = nullptr;
};

// Rectangles the next frame repaints; new entries go in at the head.
//
// Every frame records a few dozen rectangles and clears them again, so the nodes of a cleared
// list are kept for the next entries instead of going back to the heap.
class RectList : public LinkedList<RectNode> {
  public:
    RectList() = default;
    ~RectList();

    // false (the rectangle is lost) when out of memory.
    bool pushFront(const ScreenRect& rect);
    // Empties the list, keeping its nodes for later entries.
    void clear();

  private:
    RectNode* spare_ = nullptr;  // chained by `next`
};

}  // namespace bonko
