// The headless window: the shared queue rules at the virtual clock, a script driver called from
// inside GetMessage, and a stand-in for another running instance.
#include "platform/headless/headless.h"
#include "platform/window_core.h"

namespace bonko {
namespace {

using headless::DriverAction;
using headless::DriverReason;
using windowcore::Pending;

// Adds the script's state to the shared message queue of WindowCore: a driver that GetMessage
// consults, the flags that make calls fail, and the pretended second instance. The base class
// decides which message comes next; this class only supplies the window objects and the settings.
class HeadlessWindows final : public windowcore::WindowCore {
  public:
    // The one object lives until exit, so each field declared below has to be put back here by
    // hand, or it leaks into the next test.
    void ResetAll() {
        Reset();
        failCreate = false;
        otherInstance = false;
        otherInstanceElsewhere = false;
        raiseRequests = 0;
        driver = nullptr;
        paintLetThrough = false;
    }

    bool failCreate = false;
    bool otherInstance = false;
    bool otherInstanceElsewhere = false;
    int raiseRequests = 0;
    headless::WindowDriver driver;
    bool paintLetThrough = false;  // the driver has answered since the last paint

    int ShowState(platform::WindowHandle window) const {
        const platform::Window* w = Live(window);
        return w ? w->showState : -1;
    }

  protected:
    std::unique_ptr<platform::Window> NewWindow(const platform::Window&) override {
        if (failCreate) return nullptr;
        return std::make_unique<platform::Window>();
    }
};

// Never destroyed, like the other headless devices: a window may be used until exit.
HeadlessWindows& Windows() {
    static HeadlessWindows& windows = *new HeadlessWindows;
    return windows;
}

// Builds the quit message directly in `out` instead of queueing it; the false is what GetMessage
// passes on to end the loop.
bool EndLoop(platform::Message& out) {
    out = {nullptr, platform::kMsgQuit, uintptr_t(headless::kLoopStoppedExitCode), 0};
    return false;
}

// False when the driver stopped the loop.
bool Ask(HeadlessWindows& w, DriverReason why) {
    const headless::WindowDriver driver = w.driver;  // it may replace itself while it runs
    if (driver(why) == DriverAction::Stop) {
        // Clears whichever driver is installed now, even one that the call itself has just set.
        w.driver = nullptr;
        return false;
    }
    // Set after an Idle answer too, so a window invalidated during that call gets its paint
    // without a second question.
    w.paintLetThrough = true;
    return true;
}

}  // namespace

windowcore::WindowCore& windowcore::Backend() {
    return Windows();
}

bool platform::RaiseExistingInstance(std::string_view, std::string_view) {
    auto& w = Windows();
    // Stored before the early return, so that an earlier true does not outlive the other instance.
    w.SetOtherInstanceElsewhere(w.otherInstance && w.otherInstanceElsewhere);
    if (!w.otherInstance) return false;
    ++w.raiseRequests;
    return true;
}

bool platform::GetMessage(Message& out) {
    auto& w = Windows();
    bool askedIdle = false;
    for (;;) {
        const Pending next = w.Next();
        if (next == Pending::Paint && w.driver && !w.paintLetThrough) {
            if (!Ask(w, DriverReason::Paint)) return EndLoop(out);
            // Looks at the queue afresh, because input the driver has just posted goes ahead of
            // the paint.
            continue;
        }
        if (next != Pending::None) {
            w.Take(out);
            // The permission covers one paint; the next one is put to the driver again.
            if (out.message == kMsgPaint) w.paintLetThrough = false;
            return out.message != kMsgQuit;
        }
        if (w.driver && !askedIdle) {
            askedIdle = true;
            if (!Ask(w, DriverReason::Idle)) return EndLoop(out);
            continue;
        }
        const std::optional<uint32_t> wait = w.UntilNextTimer();
        if (!wait) return EndLoop(out);
        // With a timer due in 30 ms the clock jumps 30 ms, and the next pass finds that timer due.
        headless::AdvanceTicks(*wait);
    }
}

void headless::SetWindowDriver(WindowDriver driver) {
    Windows().driver = std::move(driver);
    Windows().paintLetThrough = false;
}

size_t headless::DispatchPending(size_t limit) {
    auto& w = Windows();
    size_t dispatched = 0;
    platform::Message message;
    // A handler may post further messages while it runs; they count towards `limit` too, which
    // keeps the loop finite.
    while (dispatched < limit) {
        const Pending next = w.Next();
        if (next == Pending::None || next == Pending::Quit) break;
        w.Take(message);
        w.Dispatch(message);
        ++dispatched;
    }
    return dispatched;
}

void headless::SetOtherInstanceRunning(bool running, bool elsewhere) {
    Windows().otherInstance = running;
    Windows().otherInstanceElsewhere = elsewhere;
}

int headless::RaiseRequests() {
    return Windows().raiseRequests;
}

void headless::FailWindowCreation(bool fail) {
    Windows().failCreate = fail;
}

int headless::ShowStateOf(platform::WindowHandle window) {
    return Windows().ShowState(window);
}

void headless::ResetWindows() {
    Windows().ResetAll();
}

}  // namespace bonko
