// The window seam: the one top-level window, its message queue, a timer and the paint rule.
//
// Messages keep the handheld's numbers, so the main window procedure is a table by number and
// every backend (headless, desktop) produces exactly these. All of it runs on the window's thread.
//
// Retrieval order, the same in every backend (platform/window_core.h holds it once):
//   1. posted messages, oldest first (input from the backend is posted like any other message);
//   2. the quit message, once no posted message is left;
//   3. a timer that is due, the one due earliest first;
//   4. a paint, when the window needs one; retrieving it marks the window painted, so a paint
//      handler that wants the next frame at once invalidates the window again.
// A due timer ranks above the paint because a running game keeps its window invalid all the
// time: ranked below, the timer would never come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/display.h"
#include "platform/keys.h"

namespace bonko::platform {

// --- message numbers ------------------------------------------------------------------------
inline constexpr uint32_t kMsgCreate = 1;
inline constexpr uint32_t kMsgDestroy = 2;
inline constexpr uint32_t kMsgActivate = 6;  // first parameter kInactive or kActive
inline constexpr uint32_t kMsgSetFocus = 7;
inline constexpr uint32_t kMsgKillFocus = 8;
inline constexpr uint32_t kMsgPaint = 15;
inline constexpr uint32_t kMsgClose = 16;  // the default procedure destroys the window
inline constexpr uint32_t kMsgQuit = 18;   // first parameter: the exit code
inline constexpr uint32_t kMsgSettingChange = 26;
inline constexpr uint32_t kMsgKeyDown = 256;  // see "key messages" below
inline constexpr uint32_t kMsgKeyUp = 257;
inline constexpr uint32_t kMsgCommand = 273;  // see "commands" below
inline constexpr uint32_t kMsgTimer = 275;    // first parameter: the timer id
inline constexpr uint32_t kMsgStylusMove = 512;
inline constexpr uint32_t kMsgStylusDown = 513;  // see "stylus messages" below
inline constexpr uint32_t kMsgStylusUp = 514;
inline constexpr uint32_t kMsgAltStylusDown = 516;  // the secondary (right) button
inline constexpr uint32_t kMsgAltStylusUp = 517;
inline constexpr uint32_t kMsgHibernate = 1023;
inline constexpr uint32_t kMsgPadButtonDown = 1100;  // first parameter: a PadButton
inline constexpr uint32_t kMsgPadButtonUp = 1101;
inline constexpr uint32_t kMsgPadStick = 1102;  // first parameter: see PackStick

inline constexpr uintptr_t kInactive = 0;
inline constexpr uintptr_t kActive = 1;

// --- commands -------------------------------------------------------------------------------
// The command id is the low 16 bits of the first parameter; the high 16 bits are
// kFromAccelerator when an accelerator produced it.
inline constexpr uint16_t kCommandClose = 1;
inline constexpr uint16_t kCommandAbout = 40003;
inline constexpr uint16_t kCommandExit = 40004;
inline constexpr uintptr_t kFromAccelerator = uintptr_t(1) << 16;

// --- key messages ---------------------------------------------------------------------------
// First parameter: the key code in the low 16 bits. Second parameter: kKeyCtrlDown when Ctrl was
// held. Every auto-repeat is one more key-down message. Key codes are the handheld's
// (platform/keys.h); the hardware buttons are whatever GetDefaultKeys names.
inline constexpr intptr_t kKeyCtrlDown = intptr_t(1) << 28;

// --- stylus messages ------------------------------------------------------------------------
// Second parameter: x in the low and y in the high 16 bits, signed window coordinates.
constexpr intptr_t PackPoint(int16_t x, int16_t y) {
    return intptr_t(uint32_t(uint16_t(y)) << 16 | uint16_t(x));
}
constexpr int16_t PointX(intptr_t second) {
    return int16_t(uint16_t(uintptr_t(second) & 0xFFFF));
}
constexpr int16_t PointY(intptr_t second) {
    return int16_t(uint16_t((uintptr_t(second) >> 16) & 0xFFFF));
}

// --- pad messages ---------------------------------------------------------------------------
// A game pad's buttons by their place (the south face button is `a`), whatever the pad prints on them.
enum class PadButton : uint16_t {
    a = 0,
    b = 1,
    x = 2,
    y = 3,
    back = 4,
    start = 5,
    up = 6,
    down = 7,
    left = 8,
    right = 9
};
inline constexpr uint16_t kPadButtonCount = 10;
// The left stick: x in the low 16 bits, y in the next 16, each -32767..32767 with y = -32767 up.
constexpr uintptr_t PackStick(int16_t x, int16_t y) {
    return uintptr_t(uint32_t(uint16_t(y)) << 16 | uint16_t(x));
}
constexpr int16_t StickX(uintptr_t first) {
    return int16_t(uint16_t(first & 0xFFFF));
}
constexpr int16_t StickY(uintptr_t first) {
    return int16_t(uint16_t((first >> 16) & 0xFFFF));
}

struct Message {
    WindowHandle window = nullptr;  // null for the quit message and thread messages
    uint32_t message = 0;
    uintptr_t first = 0;
    intptr_t second = 0;
};

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

// At most this many posted messages wait at once; a post beyond it is refused.
inline constexpr size_t kMaxPostedMessages = 10000;

// True when another running instance has a window of this class and title; it has been asked to
// come to the front. This process then creates nothing.
bool RaiseExistingInstance(std::string_view className, std::string_view title);
// True when the instance RaiseExistingInstance last found runs where it cannot come to the front
// (on another display): this start is refused rather than answered.
bool OtherInstanceElsewhere();

// Creates the top-level window at (0, 0), width x height, visible and needing a paint. `proc`
// handles the create message before this returns; a create handling that answers -1 makes the
// creation fail. Null when the window cannot be made.
WindowHandle CreateMainWindow(std::string_view className, std::string_view title, WindowProc proc, int width,
                              int height);
// Shows the window (any state but 0) or hides it (0); a window that is shown needs a paint.
bool ShowWindow(WindowHandle window, int showState);
// Sends the destroy message to the window's procedure, then removes the window together with its
// posted messages, its timers and its pending paint. False for a window that does not exist or
// is being destroyed already.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// Queues a message; a null window makes it a thread message (retrieved, dispatched nowhere).
// False for a window that does not exist or a full queue.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
// Calls the window's procedure at once and returns its answer; 0 for a window that does not exist.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
void PostQuitMessage(int exitCode);

// Starts (or restarts, for the same id) a timer that posts nothing but makes a timer message due
// every `intervalMs` from now until it is killed.
bool SetTimer(WindowHandle window, uint32_t id, uint32_t intervalMs);
bool KillTimer(WindowHandle window, uint32_t id);
// The whole window needs a paint.
bool InvalidateWindow(WindowHandle window);

// The next message in the order above, waiting for one when nothing is due. False for the quit
// message (its exit code in `out.first`).
bool GetMessage(Message& out);
// The next message that is due now, without waiting: false when there is none. The quit message
// is returned (true) like any other.
bool PeekMessage(Message& out);
// Called with every message taken from the queue (by GetMessage, PeekMessage or a backend's own
// pump; the quit message too) before it is dispatched; a null observer stops it. Every backend
// provides it: what a recording of the play watches.
using MessageObserver = void (*)(const Message& message, void* context);
void SetMessageObserver(MessageObserver observer, void* context);
// Asked about every message taken from the queue, before the observer sees it: false drops the
// message (a replay keeps the player's own input from the game). A null filter keeps every one.
// Sent messages never pass it.
using MessageFilter = bool (*)(const Message& message, void* context);
void SetMessageFilter(MessageFilter filter, void* context);
// Gives the window another title; false for a window that does not exist.
bool SetWindowTitle(WindowHandle window, std::string_view title);
// Calls the procedure of the message's window; 0 when it has none or no longer exists.
intptr_t DispatchMessage(const Message& message);
// What a window procedure falls back on: the close message destroys the window, everything else
// answers 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

}  // namespace bonko::platform
