// The queue rules of the window seam, and the seam's functions that every backend shares.
#include "platform/window_core.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/window_placement.h"

namespace bonko::windowcore {

using platform::Window;

namespace {

// Signed distance from `now` to `due`, right across a wrap of the tick counter.
int32_t Until(uint32_t due, uint32_t now) {
    // The unsigned subtraction wraps and the cast gives it a sign: due 5 seen from now 0xFFFFFFFB
    // is 10 ms ahead, due 990 seen from 1000 is -10. This holds while the two ticks lie less than
    // 2^31 ms apart, about 24 days.
    return int32_t(due - now);
}

}  // namespace

// Looks the handle up by comparing addresses and reads only records it owns, so an unknown pointer
// is never dereferenced. A destroyed window's record is still found here, but answers null. A
// window inside its destroy handling still counts as live.
Window* WindowCore::Live(WindowHandle window) const {
    if (!window) return nullptr;
    for (const auto& w : windows_)
        if (w.get() == window) return w->alive ? w.get() : nullptr;
    return nullptr;
}

WindowHandle WindowCore::Create(std::string_view className, std::string_view title, platform::WindowProc proc,
                                int width, int height) {
    if (!proc || width <= 0 || height <= 0) return nullptr;
    Window wanted;
    wanted.className = className;
    wanted.title = title;
    wanted.width = width;
    wanted.height = height;
    // The backend only has to supply a record, perhaps of a derived type; the shared fields are
    // filled in below whatever it left in them.
    std::unique_ptr<Window> window = NewWindow(wanted);
    if (!window) return nullptr;
    window->className = wanted.className;
    window->title = wanted.title;
    window->proc = proc;
    window->width = width;
    window->height = height;
    // The record must be alive and in windows_ before the create message goes out: Send finds the
    // procedure through Live, and would otherwise answer 0 without calling it.
    window->alive = true;
    window->invalid = true;
    Window* handle = window.get();
    windows_.push_back(std::move(window));
    if (Send(handle, platform::kMsgCreate, 0, 0) == -1) {
        // A refused creation takes the ordinary way out, so the procedure gets the destroy message
        // too, and whatever it posted or started while handling the create message is removed.
        Destroy(handle);
        return nullptr;
    }
    return handle;
}

bool WindowCore::Show(WindowHandle handle, int showState) {
    Window* window = Live(handle);
    if (!window) return false;
    window->showState = showState;
    window->visible = showState != 0;
    // Hiding leaves the invalid flag alone; NextAt passes over hidden windows, so a paint still
    // owed waits until the window is shown again.
    if (window->visible) window->invalid = true;
    Shown(*window);
    return true;
}

bool WindowCore::Destroy(WindowHandle handle) {
    Window* window = Live(handle);
    // The destroying flag stops recursion: a destroy handler that calls DestroyWindow on its own
    // window gets false here.
    if (!window || window->destroying) return false;
    window->destroying = true;
    // Sent while the window is still alive, since Send would not reach its procedure afterwards.
    Send(handle, platform::kMsgDestroy, 0, 0);
    window->alive = false;
    window->invalid = false;
    // Cleared after the handler has run, so that messages it posted to its own window go as well.
    // Thread messages have a null window and stay, and a quit requested by the handler survives
    // because it is held in quit_, outside this queue.
    std::erase_if(posted_, [&](const Message& m) { return m.window == handle; });
    std::erase_if(timers_, [&](const Timer& t) { return t.window == handle; });
    Removed(*window);
    return true;
}

bool WindowCore::Post(const Message& message) {
    if (message.window && !Live(message.window)) return false;
    if (posted_.size() >= platform::kMaxPostedMessages) return false;
    posted_.push_back(message);
    return true;
}

intptr_t WindowCore::Send(WindowHandle handle, uint32_t message, uintptr_t first, intptr_t second) {
    Window* window = Live(handle);
    // Runs the procedure inside this call, ahead of anything queued and past the filter and
    // observer.
    return window ? window->proc(handle, message, first, second) : 0;
}

bool WindowCore::SetTimer(WindowHandle window, uint32_t id, uint32_t intervalMs) {
    if (!Live(window)) return false;
    // A timer of no interval would be due at every look and starve the paint.
    const uint32_t interval = std::max<uint32_t>(intervalMs, 1);
    const uint32_t due = platform::TickCount() + interval;
    for (Timer& t : timers_)
        if (t.window == window && t.id == id) {
            // A restart counts the full interval from now and keeps the timer's place in the list,
            // which decides between timers due at the same tick.
            t.interval = interval;
            t.due = due;
            return true;
        }
    timers_.push_back({window, id, interval, due});
    return true;
}

bool WindowCore::KillTimer(WindowHandle window, uint32_t id) {
    // No timer message waits in the queue, as TakeUnobserved builds one only on delivery; removing
    // the entry therefore also cancels a timer that is already due.
    return std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

bool WindowCore::Invalidate(WindowHandle handle) {
    Window* window = Live(handle);
    if (!window) return false;
    window->invalid = true;
    return true;
}

int WindowCore::DueTimer(uint32_t now) const {
    int earliest = -1;
    for (size_t i = 0; i < timers_.size(); ++i) {
        const int32_t until = Until(timers_[i].due, now);
        // With now 1000 and timers due at 990, 980 and 1010, the distances are -10, -20 and 10, so
        // index 1 wins. The strict comparison leaves a tie to the timer set first.
        if (until <= 0 && (earliest < 0 || until < Until(timers_[size_t(earliest)].due, now)))
            earliest = int(i);
    }
    return earliest;
}

// Decides the order without changing anything. Next and TakeUnobserved both rely on it, so what is
// announced and what is taken follow one rule.
Pending WindowCore::NextAt(uint32_t now) const {
    if (!posted_.empty()) return Pending::Posted;
    if (quit_) return Pending::Quit;
    if (DueTimer(now) >= 0) return Pending::Timer;
    for (const auto& w : windows_)
        if (w->alive && w->visible && w->invalid) return Pending::Paint;
    return Pending::None;
}

Pending WindowCore::Next() const {
    return NextAt(platform::TickCount());
}

bool WindowCore::Take(Message& out) {
    while (TakeUnobserved(out)) {
        // A dropped message is already used up: its timer has been rescheduled, its window marked
        // painted, or the quit cleared. The loop then tries the next one, so Take can return false
        // although Next named something.
        if (filter_ && !filter_(out, filterContext_)) continue;
        if (observer_) observer_(out, observerContext_);
        return true;
    }
    return false;
}

bool WindowCore::SetTitle(WindowHandle window, std::string_view title) {
    platform::Window* w = Live(window);
    if (!w) return false;
    w->title = std::string(title);
    // Called after the new title is stored, because a backend reads it from the record.
    Retitled(*w);
    return true;
}

bool WindowCore::TakeUnobserved(Message& out) {
    // One tick reading serves both NextAt and DueTimer; with a second, later reading the timer
    // picked could differ from the one that was found due.
    const uint32_t now = platform::TickCount();
    switch (NextAt(now)) {
        case Pending::None:
            return false;
        case Pending::Posted:
            out = posted_.front();
            posted_.pop_front();
            return true;
        case Pending::Quit:
            out = {nullptr, platform::kMsgQuit, uintptr_t(*quit_), 0};
            // Cleared so that the quit is delivered once; until then a further PostQuit merely
            // replaces the exit code.
            quit_.reset();
            return true;
        case Pending::Timer: {
            Timer& t = timers_[size_t(DueTimer(now))];
            // With an interval of 50 and a due tick of 100, delivery at 230 sets the next to 280,
            // not 150.
            t.due = now + t.interval;  // the next one counts from this delivery, none pile up
            out = {t.window, platform::kMsgTimer, t.id, 0};
            return true;
        }
        case Pending::Paint:
            for (const auto& w : windows_)
                if (w->alive && w->visible && w->invalid) {
                    w->invalid = false;
                    out = {w.get(), platform::kMsgPaint, 0, 0};
                    return true;
                }
            return false;
    }
    return false;
}

std::optional<uint32_t> WindowCore::UntilNextTimer() const {
    if (timers_.empty()) return std::nullopt;
    const uint32_t now = platform::TickCount();
    int32_t soonest = INT32_MAX;
    for (const Timer& t : timers_)
        soonest = std::min(soonest, Until(t.due, now));
    // An overdue timer must give 0: -20 cast directly would become a wait of 4294967276 ms.
    return uint32_t(std::max(soonest, 0));
}

intptr_t WindowCore::Dispatch(const Message& message) {
    // Send checks the window again, so a message taken before its window was destroyed is answered
    // with 0.
    return message.window ? Send(message.window, message.message, message.first, message.second) : 0;
}

void WindowCore::Reset() {
    for (const auto& w : windows_)
        if (w->alive) {
            // The records themselves stay in windows_, so handles from before the reset are still
            // recognised as dead.
            w->alive = false;
            w->invalid = false;
            Removed(*w);
        }
    posted_.clear();
    quit_.reset();
    timers_.clear();
    observer_ = nullptr;
    observerContext_ = nullptr;
    filter_ = nullptr;
    filterContext_ = nullptr;
    otherInstanceElsewhere_ = false;
}

}  // namespace bonko::windowcore

namespace bonko {

using windowcore::Backend;

platform::WindowHandle platform::CreateMainWindow(std::string_view className, std::string_view title,
                                                  WindowProc proc, int width, int height) {
    return Backend().Create(className, title, proc, width, height);
}

bool platform::OtherInstanceElsewhere() {
    return Backend().otherInstanceElsewhere();
}

bool platform::ShowWindow(WindowHandle window, int showState) {
    return Backend().Show(window, showState);
}

bool platform::DestroyWindow(WindowHandle window) {
    return Backend().Destroy(window);
}

bool platform::IsWindow(WindowHandle window) {
    return Backend().IsAlive(window);
}

bool platform::PostMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    return Backend().Post({window, message, first, second});
}

intptr_t platform::SendMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    return Backend().Send(window, message, first, second);
}

void platform::PostQuitMessage(int exitCode) {
    Backend().PostQuit(exitCode);
}

bool platform::SetTimer(WindowHandle window, uint32_t id, uint32_t intervalMs) {
    return Backend().SetTimer(window, id, intervalMs);
}

bool platform::KillTimer(WindowHandle window, uint32_t id) {
    return Backend().KillTimer(window, id);
}

bool platform::InvalidateWindow(WindowHandle window) {
    return Backend().Invalidate(window);
}

bool platform::PeekMessage(Message& out) {
    // Input reported since the last look is queued first, so it can rank ahead of a due timer or a
    // paint in the Take below.
    Backend().PollEvents();
    return Backend().Take(out);
}

void platform::SetMessageObserver(MessageObserver observer, void* context) {
    Backend().SetObserver(observer, context);
}

void platform::SetMessageFilter(MessageFilter filter, void* context) {
    Backend().SetFilter(filter, context);
}

bool platform::SetWindowTitle(WindowHandle window, std::string_view title) {
    return Backend().SetTitle(window, title);
}

intptr_t platform::DispatchMessage(const Message& message) {
    return Backend().Dispatch(message);
}

intptr_t platform::DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
    // The window's destroy handling runs to its end inside this call, before the close message is
    // answered.
    if (message == kMsgClose) DestroyWindow(window);
    return 0;
}

}  // namespace bonko

namespace bonko::platform {
namespace {

// Plain data, so that it outlives the static objects: the front end reads it at exit.
WindowPlacement placement;

}  // namespace

void SetWindowPlacement(const WindowPlacement& p) {
    placement = p;
}

WindowPlacement GetWindowPlacement() {
    return placement;
}

}  // namespace bonko::platform
