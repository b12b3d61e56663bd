// The window in a page: the shared queue rules, fed by the page's events (posted by library.js
// through bonko_web_post), and a GetMessage that hands the page back to the browser whenever it
// waits: for the next animation frame while the picture changes, for 50 ms while it stands still,
// for 50 ms while the display is suspended (250 ms in a hidden page), for the next timer or input
// otherwise. Never a busy loop; a hidden tab gets no animation frames.
#include <emscripten/emscripten.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/web/internal.h"
#include "platform/web/web.h"
#include "platform/window_core.h"

namespace bonko {
namespace {

using windowcore::Pending;

// Suspended, nothing is shown and the game's timing follows the measured milliseconds anyway:
// frames come at the handheld's polling period, and in a hidden page at a quarter of a second (a
// browser stretches a hidden page's timers further still; each wake-up costs it more than the
// frame, and the page's return is a message, painted at once).
constexpr uint32_t kSuspendedIntervalMs = 50;
constexpr uint32_t kHiddenIntervalMs = 250;
// While the picture stands still (the menu between its bubbles), frames come at the same period
// from a timer, so that the browser makes no frames of its own; input is painted at once, and the
// first frame that shows something new brings back the animation frames.
constexpr uint32_t kIdleIntervalMs = 50;

class WebWindows final : public windowcore::WindowCore {
  public:
    uint32_t paintDue = 0;
    bool paintNow = false;
    bool closing = false;
    platform::WindowHandle main = nullptr;

    platform::WindowHandle Main() const { return main && IsAlive(main) ? main : nullptr; }

  protected:
    std::unique_ptr<platform::Window> NewWindow(const platform::Window&) override {
        auto window = std::make_unique<platform::Window>();
        if (!Main()) main = window.get();
        return window;
    }
    // The main window's title is the page's.
    void Retitled(platform::Window& window) override {
        if (&window == Main()) bonko_web_title(window.title.c_str());
    }
};

WebWindows& Windows() {
    static WebWindows& windows = *new WebWindows;
    return windows;
}

// Waits up to `ms` (none: until input), or jumps the clock there while the page closes.
void WaitFor(WebWindows& w, std::optional<uint32_t> ms) {
    if (w.closing) {
        web::SkipTime(ms ? std::max<uint32_t>(*ms, 1) : kSuspendedIntervalMs);
        return;
    }
    bonko_web_wait(0, ms ? int(*ms) : -1);
}

}  // namespace

windowcore::WindowCore& windowcore::Backend() {
    return Windows();
}

bool platform::RaiseExistingInstance(std::string_view, std::string_view) {
    // The page has asked the other tab to come forward and says why this one shows nothing.
    return bonko_web_other_instance() != 0;
}

bool platform::GetMessage(Message& out) {
    auto& w = Windows();
    for (;;) {
        const uint32_t now = TickCount();
        const Pending next = w.Next();
        if (next == Pending::Paint && !w.closing) {
            const std::optional<uint32_t> timer = w.UntilNextTimer();
            if (web::DisplaySuspended() || web::DisplayIdle()) {
                const int32_t early = w.paintNow ? 0 : int32_t(w.paintDue - now);
                if (early > 0) {
                    WaitFor(w, timer ? std::min(uint32_t(early), *timer) : uint32_t(early));
                    continue;
                }
            } else if (!bonko_web_take_frame()) {
                bonko_web_wait(1, timer ? int(*timer) : -1);
                continue;
            }
        }
        if (next != Pending::None && w.Take(out)) {
            if (out.message == kMsgPaint) {
                web::TellAudioPlaying();
                w.paintNow = false;
                w.paintDue = now + (!web::DisplaySuspended()  ? kIdleIntervalMs
                                    : bonko_web_page_hidden() ? kHiddenIntervalMs
                                                              : kSuspendedIntervalMs);
            }
            return out.message != kMsgQuit;
        }
        WaitFor(w, w.UntilNextTimer());
    }
}

bool web::Closing() {
    return Windows().closing;
}

}  // namespace bonko

// The page's events, as the window seam's messages to the main window.
extern "C" EMSCRIPTEN_KEEPALIVE int bonko_web_post(uint32_t message, uint32_t first, int32_t second) {
    using namespace bonko;
    auto& w = Windows();
    platform::WindowHandle main = w.Main();
    if (!main || w.closing) return 0;
    w.paintNow = true;  // what the player did is painted at once, also while the picture stands still
    return w.Post({main, message, uintptr_t(first), intptr_t(second)}) ? 1 : 0;
}

// The page is going: the orderly close, run to its end before the page's handler returns.
extern "C" EMSCRIPTEN_KEEPALIVE void bonko_web_close() {
    using namespace bonko;
    auto& w = Windows();
    platform::WindowHandle main = w.Main();
    if (main && !w.closing) w.Post({main, platform::kMsgClose, 0, 0});
    w.closing = true;
}
