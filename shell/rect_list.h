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
class RectList : public LinkedList<RectNode> {
  public:
    // false (the rectangle is lost) when out of memory.
    bool pushFront(const ScreenRect& rect);
};

}  // namespace bonko
