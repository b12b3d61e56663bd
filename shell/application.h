// The application framework: the base class the game fills in, its input queue and dirty list.
#pragma once

#include <cstdint>

#include "graphics/pixel_format.h"
#include "graphics/screen.h"
#include "graphics/screen_rect.h"

namespace bonko {

struct Surface;

// Bit 2k is the press of button k and bit 2k+1 its release; the stylus and Return follow.
enum InputCode : uint32_t {
    UpPress = 0x1,
    UpRelease = 0x2,
    DownPress = 0x4,
    DownRelease = 0x8,
    LeftPress = 0x10,
    LeftRelease = 0x20,
    RightPress = 0x40,
    RightRelease = 0x80,
    APress = 0x100,
    ARelease = 0x200,
    BPress = 0x400,
    BRelease = 0x800,
    CRelease = 0x2000,      // 0x1000, the press of C, is never produced: it closes the window
    StartRelease = 0x8000,  // 0x4000 likewise for Start
    PenDown = 0x10000,
    PenUp = 0x20000,
    AltPenDown = 0x40000,
    AltPenUp = 0x80000,
    EnterPress = 0x100000,
    EnterRelease = 0x200000,
};

struct InputEvent {
    uint32_t code = 0;  // exactly one InputCode bit
    uint32_t tick = 0;  // tick count when the window procedure handled the message
    int16_t x = 0;      // window coordinates for the stylus, 0 for keys
    int16_t y = 0;
};

// Doubly linked list of queued events with an iteration cursor, oldest first.
class EventList {
  public:
    struct Node {
        InputEvent event;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    EventList() = default;
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;
    ~EventList() { clear(); }

    // Copies the event into a new node after the tail; false (nothing stored) when out of memory.
    bool append(const InputEvent& event);
    // Unlinks and frees `node`; false for a null node.
    bool remove(Node* node);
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

// The rectangle that marks the whole screen dirty.
inline constexpr ScreenRect kFullScreenRect{0, 0, kScreenWidth, kScreenHeight};

// Base of the one application object. The seven operations keep their slot order; every one
// answers true for success, and the callers of update, render and queueInput ignore the answer.
class Application {
  public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application() = default;

    virtual bool init() { return true; }
    virtual bool shutdown() { return true; }
    virtual bool update(int32_t elapsedMs, float elapsedSeconds);
    virtual bool render(Surface& backBuffer);
    virtual bool reserved() { return true; }
    virtual bool queueInput(uint32_t code, uint32_t tick, int16_t x, int16_t y);
    // Diagnostic default: one "Input Test" message box per queued event, then an empty queue.
    virtual bool processInput();

    EventList inputQueue;
    RectList dirtyRects;
    PixelFormat pixelFormat = PixelFormat::Rgb565;
};

// The one application object of the process; empty before it is created and after it is destroyed.
extern Application* theApp;

}  // namespace bonko
