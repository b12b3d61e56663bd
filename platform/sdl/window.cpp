// The desktop window: the shared queue rules over SDL2 windows. SDL events become the posted
// messages of the window seam (focus, keys with handheld codes, stylus points on the 240 x 320
// screen, game controllers' buttons and stick, close); GetMessage waits in SDL until a message, a
// timer or the next frame time is due.
#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sdl/instance.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/video.h"
#include "platform/sdl/virtual_pad.h"
#include "platform/window_core.h"
#include "platform/window_placement.h"

namespace bonko {
namespace {

using windowcore::Pending;

// Longest wait without looking at the signals and the raise requests, which SDL cannot wake on.
constexpr uint32_t kLongestWaitMs = 100;

// Set by the signal handler, read by the loop and by the message box's watcher thread: a
// lock-free atomic serves both, where a volatile flag would serve the handler only.
std::atomic<int> endRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnEndSignal(int) {
    endRequested = 1;
}

// SIGINT, SIGTERM and the hang-up at the end of a session end the game through its destroy
// handling, so that the high score is saved; SDL's own handlers would say less.
void CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

// Why no window can be opened: a display named that does not answer, or none named at all.
void SayNoDisplay() {
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool named = (x && x[0]) || (wayland && wayland[0]);
    if (!named) {
        std::fprintf(stderr, "BONKO: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY)\n");
        return;
    }
    std::string which;
    if (x && x[0]) which = std::string("DISPLAY=") + x;
    if (wayland && wayland[0])
        which += (which.empty() ? "WAYLAND_DISPLAY=" : " nor WAYLAND_DISPLAY=") + std::string(wayland);
    std::fprintf(stderr, "BONKO: the display could not be opened (%s)\n", which.c_str());
}

struct SdlWindow final : platform::Window {
    SDL_Window* sdl = nullptr;
    bool focused = true;               // a new window starts in the foreground, as the display does
    bool penDown[2] = {false, false};  // primary, secondary: a release follows only a press we took
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    // A remembered place not yet reached: a window manager that adds a frame after the window is
    // made may put it off by the frame; once shown it is moved there again, once.
    bool placePending = false;
    int placeX = 0, placeY = 0;
    ~SdlWindow() override {
        if (sdl) SDL_DestroyWindow(sdl);
    }
};

class SdlWindows final : public windowcore::WindowCore {
  public:
    sdl::SingleInstance instance;
    uint32_t paintDue = 0;

    bool VideoReady() {
        if (videoReady_) return true;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a touch is one tap, not also a click
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SayNoDisplay();
            std::fprintf(stderr, "BONKO: SDL: %s\n", SDL_GetError());
            return false;
        }
        // SDL falls back on its invisible drivers when it finds no display; a game nobody can see
        // would run for ever. They stay for whoever asks for them by name (the tests).
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
            !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
            SayNoDisplay();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        CatchEndSignals();
        // Game controllers come and go as SDL finds them (the ones there already are announced
        // too), with SDL's own database of mappings and SDL_GAMECONTROLLERCONFIG for others.
        // Without them the game plays on with the keyboard and the pointer.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            std::fprintf(stderr, "BONKO: no game controllers: %s\n", SDL_GetError());
        else
            sdl::AttachVirtualPadIfAsked();
        videoReady_ = true;
        return true;
    }

    void PollEvents() override {
        if (!videoReady_) return;
        sdl::DriveVirtualPad();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            Translate(event);
        LookOutside();
    }

    // Waits up to `ms` for an SDL event and takes it (and whatever else came with it).
    void Wait(uint32_t ms) {
        if (!videoReady_) {
            SDL_Delay(ms);
            return;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(std::min(ms, kLongestWaitMs))) == 1) Translate(event);
        PollEvents();
    }

    void ResetAll() {
        Reset();
        if (videoReady_) {
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
        endRequested = 0;
        for (Pad& pad : pads_)
            SDL_GameControllerClose(pad.controller);
        pads_.clear();
        main_ = nullptr;
        sdl::CloseDisplayForReset();
        paintDue = 0;
    }

    SdlWindow* WindowOf(platform::WindowHandle handle) const { return static_cast<SdlWindow*>(Live(handle)); }

  protected:
    std::unique_ptr<platform::Window> NewWindow(const platform::Window& wanted) override {
        if (!VideoReady()) return nullptr;
        auto window = std::make_unique<SdlWindow>();
        const platform::WindowPlacement placement = platform::GetWindowPlacement();
        const sdl::Opening opening = sdl::OpeningFor(placement, wanted.width, wanted.height, Displays());
        const std::string title(wanted.title);
        const int x = opening.centred ? int(SDL_WINDOWPOS_CENTERED) : opening.x;
        const int y = opening.centred ? int(SDL_WINDOWPOS_CENTERED) : opening.y;
        window->sdl = SDL_CreateWindow(title.c_str(), x, y, opening.width, opening.height,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window->sdl) {
            std::fprintf(stderr, "BONKO: SDL: %s\n", SDL_GetError());
            return nullptr;
        }
        if (placement.fullScreen) sdl::ToggleFullScreen(window->sdl);
        if (!opening.centred) {
            window->placePending = true;
            window->placeX = opening.x;
            window->placeY = opening.y;
        }
        sdl::SetWindowIcon(window->sdl);
        SDL_SetWindowData(window->sdl, kHandleKey, window.get());
        if (!Main()) {
            main_ = window.get();
            platform::WindowPlacement made = placement;
            made.made = true;
            platform::SetWindowPlacement(made);
        }
        return window;
    }

    // The usable area of each display, the first one's first.
    static std::vector<sdl::DisplayArea> Displays() {
        std::vector<sdl::DisplayArea> areas;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect usable{}, whole{};
            if (SDL_GetDisplayBounds(i, &whole) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = whole;
            areas.push_back({usable.x, usable.y, usable.w, usable.h});
        }
        return areas;
    }

    void Shown(platform::Window& window) override {
        auto& w = static_cast<SdlWindow&>(window);
        if (w.visible)
            SDL_ShowWindow(w.sdl);
        else
            SDL_HideWindow(w.sdl);
    }

    void Retitled(platform::Window& window) override {
        auto& w = static_cast<SdlWindow&>(window);
        if (w.sdl) SDL_SetWindowTitle(w.sdl, w.title.c_str());
    }

    void Removed(platform::Window& window) override {
        auto& w = static_cast<SdlWindow&>(window);
        if (&w == Main()) Remember(w);
        if (w.sdl) SDL_DestroyWindow(w.sdl);
        w.sdl = nullptr;
    }

  private:
    // Keeps the main window's state in the placement: its full screen always, its size and place
    // only while it is an ordinary window (not full screen, maximised or minimised).
    void Remember(SdlWindow& w) {
        if (!w.sdl) return;
        platform::WindowPlacement p = platform::GetWindowPlacement();
        const Uint32 flags = SDL_GetWindowFlags(w.sdl);
        p.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
        if (!(flags &
              (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
            SDL_GetWindowSize(w.sdl, &p.width, &p.height);
            SDL_GetWindowPosition(w.sdl, &p.x, &p.y);
            p.placed = true;
        }
        platform::SetWindowPlacement(p);
    }

    // The first live window with an SDL window: the main window, where the program's end and the
    // raise requests go.
    SdlWindow* Main() const { return main_ && IsAlive(main_) ? static_cast<SdlWindow*>(main_) : nullptr; }

    SdlWindow* ById(Uint32 id) const {
        SDL_Window* sdl = SDL_GetWindowFromID(id);
        if (!sdl) return nullptr;
        auto* w = static_cast<SdlWindow*>(SDL_GetWindowData(sdl, kHandleKey));
        return w && IsAlive(w) ? w : nullptr;
    }

    void PostTo(SdlWindow* w, uint32_t message, uintptr_t first = 0, intptr_t second = 0) {
        if (w) Post({w, message, first, second});
    }

    void LookOutside() {
        // Taken once there is a window to end; until then it waits.
        if (Main() && endRequested.exchange(0) != 0) {
            PostTo(Main(), platform::kMsgClose);
        }
        if (instance.TakeRaiseRequests())
            if (SdlWindow* w = Main()) {
                SDL_ShowWindow(w->sdl);
                if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w->sdl);
                SDL_RaiseWindow(w->sdl);
            }
    }

    void Translate(const SDL_Event& e);
    void WindowEvent(const SDL_WindowEvent& e);
    void Key(const SDL_KeyboardEvent& e);
    void Button(const SDL_MouseButtonEvent& e);
    void Finger(const SDL_TouchFingerEvent& e);
    void Stylus(SdlWindow* w, int button, bool down, double pointX, double pointY);
    void PadAdded(int deviceIndex);
    void PadRemoved(SDL_JoystickID id);
    void PadButton(const SDL_ControllerButtonEvent& e);
    void PadAxis(const SDL_ControllerAxisEvent& e);

    // An open game controller: the buttons it holds down (a release follows only a press that
    // was reported) and where its left stick is.
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        uint16_t held = 0;  // bit per PadButton
        int rawX = 0, rawY = 0;
        sdl::StickPoint stick;
    };
    Pad* PadOf(SDL_JoystickID id) {
        for (Pad& pad : pads_)
            if (pad.id == id) return &pad;
        return nullptr;
    }
    std::vector<Pad> pads_;

  public:
    static constexpr const char* kHandleKey = "bonko-window";
    platform::WindowHandle main_ = nullptr;

  private:
    bool videoReady_ = false;
};

SdlWindows& Windows() {
    static SdlWindows& windows = *new SdlWindows;
    return windows;
}

void SdlWindows::Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            PostTo(Main(), platform::kMsgClose);
            break;
        case SDL_WINDOWEVENT:
            WindowEvent(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            Button(e.button);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            Finger(e.tfinger);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            PadAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            PadRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            PadButton(e.cbutton);
            break;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(e.caxis);
            break;
        case SDL_RENDER_DEVICE_RESET:
            sdl::DisplayLostTextures();
            break;
        default:
            break;
    }
}

void SdlWindows::WindowEvent(const SDL_WindowEvent& e) {
    SdlWindow* w = ById(e.windowID);
    if (!w) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            PostTo(w, platform::kMsgClose);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!w->focused) {
                w->focused = true;
                PostTo(w, platform::kMsgSetFocus);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (w->focused) {
                w->focused = false;
                PostTo(w, platform::kMsgKillFocus);
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            w->focused = false;
            PostTo(w, platform::kMsgHibernate);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (!w->focused && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_INPUT_FOCUS)) {
                w->focused = true;
                PostTo(w, platform::kMsgSetFocus);
            }
            sdl::DisplayNeedsPresent();
            Invalidate(w);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            if (w == Main()) Remember(*w);
            [[fallthrough]];
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            sdl::DisplayNeedsPresent();
            Invalidate(w);
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (w->placePending && !(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN)) {
                w->placePending = false;
                int x = 0, y = 0;
                SDL_GetWindowPosition(w->sdl, &x, &y);
                if (x != w->placeX || y != w->placeY) SDL_SetWindowPosition(w->sdl, w->placeX, w->placeY);
            }
            if (w == Main()) Remember(*w);
            break;
        default:
            break;
    }
}

void SdlWindows::Key(const SDL_KeyboardEvent& e) {
    SdlWindow* w = ById(e.windowID);
    if (!w) w = Main();
    if (!w) return;
    const bool down = e.type == SDL_KEYDOWN;
    const SDL_Keycode sym = e.keysym.sym;
    const bool alt = e.keysym.mod & KMOD_ALT;
    if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        if (down && !e.repeat) {
            sdl::ToggleFullScreen(w->sdl);
            if (w == Main()) Remember(*w);
        }
        return;
    }
    const uint16_t code = sdl::KeyCodeFor(e.keysym.scancode, sym);
    if (code == 0) return;
    const intptr_t ctrl = (e.keysym.mod & KMOD_CTRL) ? platform::kKeyCtrlDown : 0;
    // Every auto-repeat is one more key-down, as on the handheld.
    PostTo(w, down ? platform::kMsgKeyDown : platform::kMsgKeyUp, code, ctrl);
}

void SdlWindows::Stylus(SdlWindow* w, int button, bool down, double pointX, double pointY) {
    double toPixelsX = 1, toPixelsY = 1;
    const sdl::Letterbox box = sdl::PlacementIn(w->sdl, &toPixelsX, &toPixelsY);
    const double px = pointX * toPixelsX, py = pointY * toPixelsY;
    const uint32_t message = button == 0 ? (down ? platform::kMsgStylusDown : platform::kMsgStylusUp)
                                         : (down ? platform::kMsgAltStylusDown : platform::kMsgAltStylusUp);
    if (down) {
        // A press on the bars is no tap on the screen.
        const auto point = box.ToScreen(px, py);
        if (!point) return;
        w->penDown[button] = true;
        PostTo(w, message, 0, platform::PackPoint(point->x, point->y));
        return;
    }
    // A release follows its press wherever it happens, at the nearest point of the screen.
    if (!w->penDown[button]) return;
    w->penDown[button] = false;
    const sdl::ScreenPoint point = box.ToScreenClamped(px, py);
    PostTo(w, message, 0, platform::PackPoint(point.x, point.y));
}

void SdlWindows::Button(const SDL_MouseButtonEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;  // the touch itself arrives as a finger
    const int button = e.button == SDL_BUTTON_LEFT ? 0 : e.button == SDL_BUTTON_RIGHT ? 1 : -1;
    SdlWindow* w = ById(e.windowID);
    if (button < 0 || !w) return;
    Stylus(w, button, e.type == SDL_MOUSEBUTTONDOWN, e.x, e.y);
}

void SdlWindows::Finger(const SDL_TouchFingerEvent& e) {
    SdlWindow* w = e.windowID ? ById(e.windowID) : Main();
    if (!w) return;
    const bool down = e.type == SDL_FINGERDOWN;
    // One finger is the stylus; others touching meanwhile are ignored.
    if (down ? w->fingerDown : (!w->fingerDown || e.fingerId != w->finger)) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->sdl, &ww, &wh);
    if (down) {
        w->finger = e.fingerId;
        w->fingerDown = true;
    } else {
        w->fingerDown = false;
    }
    Stylus(w, 0, down, double(e.x) * ww, double(e.y) * wh);
}

void SdlWindows::PadAdded(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "BONKO: a game controller could not be opened: %s\n", SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (PadOf(id)) {  // announced twice: SDL counts the opens, so this one is given back
        SDL_GameControllerClose(controller);
        return;
    }
    Pad added;
    added.controller = controller;
    added.id = id;
    pads_.push_back(added);
}

void SdlWindows::PadRemoved(SDL_JoystickID id) {
    Pad* pad = PadOf(id);
    if (!pad) return;
    // What it held is let go and its stick goes back to the middle, so nothing stays pressed.
    for (uint16_t b = 0; b < platform::kPadButtonCount; ++b)
        if (pad->held & (1u << b)) PostTo(Main(), platform::kMsgPadButtonUp, b);
    if (pad->stick != sdl::StickPoint{}) PostTo(Main(), platform::kMsgPadStick, platform::PackStick(0, 0));
    SDL_GameControllerClose(pad->controller);
    pads_.erase(pads_.begin() + (pad - pads_.data()));
}

void SdlWindows::PadButton(const SDL_ControllerButtonEvent& e) {
    Pad* pad = PadOf(e.which);
    const auto button = sdl::PadButtonFor(SDL_GameControllerButton(e.button));
    if (!pad || !button) return;
    const uint16_t bit = uint16_t(1u << uint16_t(*button));
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    if (down == bool(pad->held & bit)) return;
    pad->held ^= bit;
    PostTo(Main(), down ? platform::kMsgPadButtonDown : platform::kMsgPadButtonUp, uint16_t(*button));
}

void SdlWindows::PadAxis(const SDL_ControllerAxisEvent& e) {
    Pad* pad = PadOf(e.which);
    if (!pad || (e.axis != SDL_CONTROLLER_AXIS_LEFTX && e.axis != SDL_CONTROLLER_AXIS_LEFTY)) return;
    (e.axis == SDL_CONTROLLER_AXIS_LEFTX ? pad->rawX : pad->rawY) = e.value;
    const sdl::StickPoint stick = sdl::StickFor(pad->rawX, pad->rawY);
    if (stick == pad->stick) return;  // only a change is news
    pad->stick = stick;
    PostTo(Main(), platform::kMsgPadStick, platform::PackStick(stick.x, stick.y));
}

}  // namespace

windowcore::WindowCore& windowcore::Backend() {
    return Windows();
}

bool sdl::EndSignalled() {
    return endRequested.load() != 0;
}

SDL_Window* sdl::SdlWindowOf(platform::WindowHandle handle) {
    SdlWindow* w = Windows().WindowOf(handle);
    return w ? w->sdl : nullptr;
}

bool platform::RaiseExistingInstance(std::string_view className, std::string_view title) {
    (void)title;
    // From here on an end signal waits for the window, which then ends the orderly way (a second
    // start ends by itself anyway).
    CatchEndSignals();
    auto& w = Windows();
    const bool other = w.instance.OtherIsRunning(className);
    w.SetOtherInstanceElsewhere(other && w.instance.elsewhere());
    return other;
}

bool platform::GetMessage(Message& out) {
    auto& w = Windows();
    for (;;) {
        w.PollEvents();
        const uint32_t now = TickCount();
        const Pending next = w.Next();
        // Frames come at the display's pace: under vsync this never waits (presenting did), without
        // it, and while nothing is presented, it keeps the loop from spinning.
        if (next == Pending::Paint) {
            const int32_t early = int32_t(w.paintDue - now);
            if (early > 0) {
                const std::optional<uint32_t> timer = w.UntilNextTimer();
                w.Wait(timer ? std::min(uint32_t(early), *timer) : uint32_t(early));
                continue;
            }
        }
        if (next != Pending::None && w.Take(out)) {
            if (out.message == kMsgPaint) w.paintDue = now + sdl::FrameIntervalMs();
            return out.message != kMsgQuit;
        }
        const std::optional<uint32_t> timer = w.UntilNextTimer();
        w.Wait(timer ? *timer : kLongestWaitMs);
    }
}

void sdl::ResetWindows() {
    Windows().ResetAll();
}

}  // namespace bonko
