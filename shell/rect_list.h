// The list of screen rectangles the next frame repaints.
#pragma once

#include "graphics/screen_rect.h"

namespace bonko {

// Rectangles the next frame repaints; new entries go in at the head.
class RectList {
  public:
    struct Node {
        ScreenRect rect;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    RectList() = default;
    RectList(const RectList&) = delete;
    RectList& operator=(const RectList&) = delete;
    ~RectList() { clear(); }

    // false (the rectangle is lost) when out of memory.
    bool pushFront(const ScreenRect& rect);
    void clear();

    Node* head() const { return head_; }
    Node* tail() const { return tail_; }
    Node* first() {
        cursor_ = head_;
        return cursor_;
    }
    Node* next() {
        if (cursor_) cursor_ = cursor_->next;
        return cursor_;
    }
    bool empty() const { return head_ == nullptr; }

  private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* cursor_ = nullptr;
};

}  // namespace bonko
