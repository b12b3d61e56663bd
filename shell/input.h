// The queued input: the event codes of the buttons, stylus and Return, the event record and the
// list the application queues them in.
#pragma once

#include <cstdint>

#include "shell/linked_list.h"

namespace bonko {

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

struct EventNode {
    InputEvent event;
    EventNode* next = nullptr;
    EventNode* prev = nullptr;
};

// The queued events, oldest first.
class EventList : public LinkedList<EventNode> {
  public:
    // Copies the event into a new node after the tail; false (nothing stored) when out of memory.
    bool append(const InputEvent& event);
    // Unlinks and frees `node`; false for a null node.
    bool remove(Node* node);
};

}  // namespace bonko
