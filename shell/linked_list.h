// The doubly linked list both of the application's lists are: a header of head, tail and an
// iteration cursor over nodes that each hold one value and their two links. A node is allocated per
// entry and freed when it leaves the list.
#pragma once

namespace bonko {

template <typename NodeType>
class LinkedList {
  public:
    using Node = NodeType;

    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    ~LinkedList() { clear(); }

    // Frees every node from the head on and empties head, tail and cursor.
    void clear() {
        for (Node* node = head_; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        head_ = tail_ = cursor_ = nullptr;
    }

    Node* head() const { return head_; }
    Node* tail() const { return tail_; }
    // The cursor on the head; then each next() moves it on (empty at the end, and after it).
    Node* first() {
        cursor_ = head_;
        return cursor_;
    }
    Node* next() {
        if (cursor_) cursor_ = cursor_->next;
        return cursor_;
    }
    bool empty() const { return head_ == nullptr; }

  protected:
    // Empties the list without freeing its nodes, which stay chained by `next` from the one
    // returned (null when empty); the caller owns them.
    Node* release() {
        Node* chain = head_;
        head_ = tail_ = cursor_ = nullptr;
        return chain;
    }
    void linkAfterTail(Node* node) {
        node->next = nullptr;
        node->prev = tail_;
        if (tail_)
            tail_->next = node;
        else
            head_ = node;
        tail_ = node;
    }
    void linkBeforeHead(Node* node) {
        node->next = head_;
        node->prev = nullptr;
        if (head_)
            head_->prev = node;
        else
            tail_ = node;
        head_ = node;
    }
    void unlink(Node* node) {
        if (node->prev)
            node->prev->next = node->next;
        else
            head_ = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            tail_ = node->prev;
        if (cursor_ == node) cursor_ = nullptr;
    }

  private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* cursor_ = nullptr;
};

}  // namespace bonko
