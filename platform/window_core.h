// The part of a window backend that does not depend on the screen: window records, the posted
// queue, the quit message, timers by the tick count and the paint rule, in the retrieval order of
// platform/window.h. Each backend derives from WindowCore, adds its own per-window state and
// decides how GetMessage waits. Everything here runs on the window's thread; nothing locks.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace bonko::platform {

// One window. Backends derive from it for what their screen needs.
struct Window {
    virtual ~Window() = default;

    std::string className;
    std::string title;
    WindowProc proc = nullptr;
    int width = 0;
    int height = 0;
    int showState = 1;
    bool visible = true;
    bool alive = false;       // created and not yet destroyed
    bool destroying = false;  // inside its destroy handling
    bool invalid = false;     // needs a paint
};

}  // namespace bonko::platform

namespace bonko::windowcore {

using platform::Message;
using platform::WindowHandle;

// What the queue would give next at the current tick.
enum class Pending { None, Posted, Quit, Timer, Paint };

class WindowCore {
  public:
    virtual ~WindowCore() = default;

    WindowHandle Create(std::string_view className, std::string_view title, platform::WindowProc proc,
                        int width, int height);
    bool Show(WindowHandle window, int showState);
    bool Destroy(WindowHandle window);
    bool IsAlive(WindowHandle window) const { return Live(window) != nullptr; }

    bool Post(const Message& message);
    intptr_t Send(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    void PostQuit(int exitCode) { quit_ = exitCode; }
    bool SetTimer(WindowHandle window, uint32_t id, uint32_t intervalMs);
    bool KillTimer(WindowHandle window, uint32_t id);
    bool Invalidate(WindowHandle window);

    Pending Next() const;
    // Takes the message Next names and shows it to the observer; false when nothing is due.
    bool Take(Message& out);
    void SetObserver(platform::MessageObserver observer, void* context) {
        observer_ = observer;
        observerContext_ = context;
    }
    void SetFilter(platform::MessageFilter filter, void* context) {
        filter_ = filter;
        filterContext_ = context;
    }
    bool SetTitle(WindowHandle window, std::string_view title);
    // Milliseconds until the earliest timer is due (0 when one is due now); none without timers.
    std::optional<uint32_t> UntilNextTimer() const;
    intptr_t Dispatch(const Message& message);

    // Before a message is looked for without waiting: the backend turns what its screen has
    // reported so far into posted messages.
    virtual void PollEvents() {}

    // Forgets every window, message, timer, the observer and the filter without calling any procedure.
    void Reset();

    // What OtherInstanceElsewhere answers; the backend sets it when it finds the other instance.
    void SetOtherInstanceElsewhere(bool elsewhere) { otherInstanceElsewhere_ = elsewhere; }
    bool otherInstanceElsewhere() const { return otherInstanceElsewhere_; }

  protected:
    // A fresh window record, or null when the backend cannot make the window.
    virtual std::unique_ptr<platform::Window> NewWindow(const platform::Window& wanted) = 0;
    virtual void Shown(platform::Window&) {}
    // The window is gone (destroyed, or forgotten by Reset).
    virtual void Removed(platform::Window&) {}
    // The window's title changed.
    virtual void Retitled(platform::Window&) {}

    platform::Window* Live(WindowHandle window) const;

  private:
    struct Timer {
        WindowHandle window;
        uint32_t id;
        uint32_t interval;
        uint32_t due;  // tick count
    };
    int DueTimer(uint32_t now) const;  // index of the timer due earliest, or -1
    Pending NextAt(uint32_t now) const;
    bool TakeUnobserved(Message& out);

    // Records stay after their window is destroyed, so that a stale handle is known as one and a
    // new window never takes its address.
    std::vector<std::unique_ptr<platform::Window>> windows_;
    std::deque<Message> posted_;
    std::optional<int> quit_;
    std::vector<Timer> timers_;  // in the order they were set
    platform::MessageObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
    platform::MessageFilter filter_ = nullptr;
    void* filterContext_ = nullptr;
    bool otherInstanceElsewhere_ = false;
};

// The backend linked into this program.
WindowCore& Backend();

}  // namespace bonko::windowcore
