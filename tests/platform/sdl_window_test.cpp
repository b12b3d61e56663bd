// The desktop window over SDL2, on SDL's offscreen video driver: the rule suite's backend hooks,
// SDL events turned into the seam's messages, the pace of paints, both ways of presenting (a texture,
// the window surface with only the changed rows scaled) and the single-instance lock.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/sdl/instance.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/video.h"
#include "platform/sdl/virtual_pad.h"
#include "platform/window.h"
#include "platform/window_placement.h"
#include "tests/platform/window_backend.h"
#include "tests/support/scratch.h"

namespace bonko {

void test::UseWindowBackend() {
    // No X server needed: windows, renderers and events all work on the offscreen driver.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    // The software renderer draws into the window's own surface, not through a GL texture: no GL
    // driver is loaded (and then unloaded, which leaves LeakSanitizer unable to name its leaks).
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    sdl::ResetWindows();
}
void test::LetTimePass(uint32_t ms) {
    SDL_Delay(ms + 1);
}

namespace {

using namespace platform;
using sdl::SingleInstance;

std::vector<Message> received;

intptr_t Recording(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    received.push_back({window, message, first, second});
    return DefWindowProc(window, message, first, second);
}

class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseWindowBackend();
        received.clear();
        // What one test's window ended as (full screen, a size) is no next test's opening.
        platform::SetWindowPlacement(placement);
        window = CreateMainWindow("SdlTest", "SdlTest", Recording, 240, 320);
        ASSERT_NE(window, nullptr);
        sdlWindow = sdl::SdlWindowOf(window);
        ASSERT_NE(sdlWindow, nullptr);
        Drain();
    }
    void TearDown() override {
        sdl::ResetWindows();
        platform::SetWindowPlacement({});
    }

    // Everything due now, by number, with what the procedure saw kept in `received`.
    std::vector<Message> Drain() {
        std::vector<Message> got;
        Message m;
        for (int limit = 100; limit-- > 0 && PeekMessage(m);) {
            if (m.message != kMsgPaint) got.push_back(m);
            DispatchMessage(m);
        }
        return got;
    }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(sdlWindow);
        e.window.event = what;
        Push(e);
    }
    void PushButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(sdlWindow);
        e.button.which = which;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void PushKey(bool down, SDL_Keycode key, Uint16 mod = 0, bool repeat = false,
                 SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e{};
        e.key.keysym.scancode = scancode;
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdlWindow);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        Push(e);
    }
    void PushFinger(bool down, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.windowID = SDL_GetWindowID(sdlWindow);
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    // A window of exactly this many pixels (the offscreen driver has no HiDPI scaling).
    void Resize(int w, int h) {
        SDL_SetWindowSize(sdlWindow, w, h);
        int gw = 0, gh = 0;
        SDL_GetWindowSize(sdlWindow, &gw, &gh);
        ASSERT_EQ(gw, w);
        ASSERT_EQ(gh, h);
        Drain();
    }

    platform::WindowPlacement placement;  // how the window opens
    WindowHandle window = nullptr;
    SDL_Window* sdlWindow = nullptr;
};

struct Seen {
    uint32_t message;
    uintptr_t first;
    intptr_t second;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> Simplify(const std::vector<Message>& messages) {
    std::vector<Seen> out;
    for (const Message& m : messages)
        out.push_back({m.message, m.first, m.second});
    return out;
}
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{" << s.message << ", " << s.first << ", " << PointX(s.second) << "/" << PointY(s.second) << "}";
}

TEST(Letterbox, FitsTheLargestWholeScaleAndCentresIt) {
    struct Case {
        int w, h, scale, x, y;
    };
    const Case cases[] = {
        {240, 320, 1, 0, 0}, {480, 640, 2, 0, 0},      {600, 700, 2, 60, 30},    {719, 960, 2, 119, 160},
        {720, 961, 3, 0, 0}, {1920, 1080, 3, 600, 60}, {100, 100, 1, -70, -110},
    };
    for (const Case& c : cases) {
        const sdl::Letterbox box = sdl::Letterbox::Fit(c.w, c.h);
        EXPECT_EQ(box.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(box.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(box.y, c.y) << c.w << "x" << c.h;
    }
}

// Output pixels and the screen points they map to through `box` (none: on the bars).
struct MapCase {
    double px, py;
    bool inside;
    int x, y;
};
void ExpectScreenPoints(const sdl::Letterbox& box, std::initializer_list<MapCase> cases) {
    for (const MapCase& c : cases) {
        const auto point = box.ToScreen(c.px, c.py);
        ASSERT_EQ(point.has_value(), c.inside) << c.px << "," << c.py;
        if (point) {
            EXPECT_EQ(point->x, c.x) << c.px << "," << c.py;
            EXPECT_EQ(point->y, c.y) << c.px << "," << c.py;
        }
    }
}

TEST(Letterbox, MapsPixelsBackAndDropsTheBars) {
    const sdl::Letterbox box = sdl::Letterbox::Fit(600, 700);  // scale 2 at (60, 30)
    ExpectScreenPoints(box, {
                                {60, 30, true, 0, 0},
                                {61.9, 31.9, true, 0, 0},
                                {62, 32, true, 1, 1},
                                {539.9, 669.9, true, 239, 319},
                                {59.9, 100, false, 0, 0},
                                {540, 100, false, 0, 0},
                                {100, 29.5, false, 0, 0},
                                {100, 670, false, 0, 0},
                                {-1e9, 1e9, false, 0, 0},
                            });
    const sdl::ScreenPoint left = box.ToScreenClamped(0, 0), right = box.ToScreenClamped(1e12, 1e12);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.y, 0);
    EXPECT_EQ(right.x, 239);
    EXPECT_EQ(right.y, 319);
    const sdl::ScreenPoint broken = box.ToScreenClamped(0.0 / 0.0, 100);
    EXPECT_EQ(broken.x, 0);
}

TEST(Letterbox, OpensAtTheLargestMultipleThatFitsTheDesktop) {
    EXPECT_EQ(sdl::OpeningScale(1280, 1024, 48), 3);
    EXPECT_EQ(sdl::OpeningScale(1920, 1053, 48), 3);
    EXPECT_EQ(sdl::OpeningScale(2560, 1400, 48), 4);
    EXPECT_EQ(sdl::OpeningScale(800, 600, 48), 1);
    EXPECT_EQ(sdl::OpeningScale(200, 200, 48), 1);  // never below the screen's own size
    EXPECT_EQ(sdl::OpeningScale(480, 10000, 48), 2);
}

TEST(Letterbox, FitAnySizeKeepsTheShapeAndNamesTheWholeScaleAbove) {
    struct Case {
        int w, h, pw, ph, x, y, scale;
        bool whole;
    };
    const Case cases[] = {
        {1280, 800, 600, 800, 340, 0, 3, false},   // a handheld's screen: 800 pixels tall
        {800, 1280, 800, 1067, 0, 106, 4, false},  // turned: as wide as it is
        {1920, 1080, 810, 1080, 555, 0, 4, false}, {960, 1280, 960, 1280, 0, 0, 4, true},
        {480, 641, 480, 640, 0, 0, 2, true},       {240, 320, 240, 320, 0, 0, 1, true},
        {100, 100, 75, 100, 12, 0, 1, false},      {0, 0, 1, 1, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        const sdl::Letterbox box = sdl::Letterbox::FitAnySize(c.w, c.h);
        EXPECT_EQ(box.width(), c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(box.height(), c.ph) << c.w << "x" << c.h;
        EXPECT_EQ(box.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(box.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(box.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(box.whole(), c.whole) << c.w << "x" << c.h;
    }
    // Every whole placement is the one Fit gives.
    EXPECT_EQ(sdl::Letterbox::Fit(960, 1280).x, sdl::Letterbox::FitAnySize(960, 1280).x);
}

TEST(Letterbox, FitMapsPixelsBackAtAnySize) {
    // 2.5 pixels a screen pixel, at (340, 0).
    const sdl::Letterbox box = sdl::Letterbox::FitAnySize(1280, 800);
    ExpectScreenPoints(box, {
                                {340, 0, true, 0, 0},
                                {342.4, 2.4, true, 0, 0},
                                {342.5, 2.5, true, 1, 1},
                                {939.9, 799.9, true, 239, 319},
                                {339.9, 100, false, 0, 0},
                                {940, 100, false, 0, 0},
                                {640, 400, true, 120, 160},
                            });
    const sdl::ScreenPoint clamped = box.ToScreenClamped(2000, -5);
    EXPECT_EQ(clamped.x, 239);
    EXPECT_EQ(clamped.y, 0);
}

TEST(Letterbox, TheWindowOpensAsRememberedWhileThatStillFits) {
    using P = platform::WindowPlacement;
    const std::vector<sdl::DisplayArea> two = {{0, 0, 1280, 1024}, {1280, 0, 1280, 800}};
    const auto placed = [](P p, int x, int y, int w, int h) {
        p.placed = true;
        p.x = x, p.y = y, p.width = w, p.height = h;
        return p;
    };
    P fit;
    fit.fit = true;
    P three;
    three.scale = 3;
    struct Case {
        const char* what;
        P placement;
        std::vector<sdl::DisplayArea> displays;
        sdl::Opening want;
    };
    const Case cases[] = {
        {"nothing remembered: the largest multiple", P{}, two, {true, 0, 0, 720, 960}},
        {"a multiple asked for", three, {{0, 0, 800, 600}}, {true, 0, 0, 720, 960}},
        {"fit: the desktop's height less a title bar", fit, {{0, 0, 1280, 800}}, {true, 0, 0, 564, 752}},
        {"remembered, on the second display",
         placed(P{}, 1400, 20, 500, 700),
         two,
         {false, 1400, 20, 500, 700}},
        {"remembered, larger than its display now",
         placed(P{}, 1400, 20, 900, 1000),
         two,
         {false, 1400, 20, 480, 640}},
        {"remembered on a display that has gone: centred",
         placed(P{}, 5000, 20, 500, 700),
         two,
         {true, 0, 0, 500, 700}},
        {"remembered past the display's edge: brought back",
         placed(P{}, 900, 800, 600, 400),
         two,
         {false, 680, 624, 600, 400}},
        {"no displays known", P{}, {}, {true, 0, 0, 240, 320}},
    };
    for (const Case& c : cases) {
        const sdl::Opening got = sdl::OpeningFor(c.placement, 240, 320, c.displays);
        EXPECT_EQ(got.centred, c.want.centred) << c.what;
        if (!got.centred) {
            EXPECT_EQ(got.x, c.want.x) << c.what;
            EXPECT_EQ(got.y, c.want.y) << c.what;
        }
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
    }
}

TEST(Keys, TheHandheldCodesAndTheDefaultButtons) {
    struct Case {
        SDL_Keycode key;
        uint16_t code;
    };
    const Case cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LEFT, 0x25}, {SDLK_UP, 0x26},  {SDLK_RIGHT, 0x27},
        {SDLK_DOWN, 0x28}, {SDLK_a, 'A'},       {SDLK_q, 'Q'},     {SDLK_z, 'Z'},    {SDLK_0, '0'},
        {SDLK_ESCAPE, 27}, {SDLK_F1, 0x70},     {SDLK_F12, 0x7B},  {SDLK_LSHIFT, 0}, {SDLK_CAPSLOCK, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl::KeyCodeFor(SDL_SCANCODE_UNKNOWN, c.key), c.code) << SDL_GetKeyName(c.key);

    const KeyList keys = GetDefaultKeys(kPortraitKeys);
    const KeyEntry all[] = {keys.up, keys.down, keys.left, keys.right, keys.a, keys.b, keys.c, keys.start};
    EXPECT_EQ(keys.up.keyCode, 0x26);
    EXPECT_EQ(keys.down.keyCode, 0x28);
    EXPECT_EQ(keys.left.keyCode, 0x25);
    EXPECT_EQ(keys.right.keyCode, 0x27);
    EXPECT_EQ(keys.c.keyCode, 27);  // Escape ends the game, as the usual quit key does
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NE(all[i].keyCode, 13) << i;  // Return stays the Enter key
        for (size_t j = i + 1; j < 8; ++j)
            EXPECT_NE(all[i].keyCode, all[j].keyCode) << i << " " << j;
    }
}

TEST_F(SdlWindow, ClicksAndTouchesBecomeStylusMessagesOnTheScreenAndTheBarsDropThem) {
    Resize(600, 700);  // scale 2 with bars: the screen at (60, 30)
    PushButton(true, SDL_BUTTON_LEFT, 62, 32);
    PushButton(false, SDL_BUTTON_LEFT, 599, 5);  // released on the bars: clamped to the edge
    PushButton(true, SDL_BUTTON_RIGHT, 539, 669);
    PushButton(false, SDL_BUTTON_RIGHT, 539, 669);
    PushButton(true, SDL_BUTTON_LEFT, 59, 100);  // on the bar: dropped, and so is its release
    PushButton(false, SDL_BUTTON_LEFT, 100, 100);
    PushButton(true, SDL_BUTTON_MIDDLE, 100, 100);
    PushButton(true, SDL_BUTTON_LEFT, 100, 100, SDL_TOUCH_MOUSEID);  // a touch's echo
    PushFinger(true, 7, 0.5f, 0.5f);
    PushFinger(true, 8, 0.1f, 0.1f);  // a second finger meanwhile is ignored
    PushFinger(false, 8, 0.1f, 0.1f);
    PushFinger(false, 7, 0.5f, 0.5f);
    const std::vector<Seen> want = {
        {kMsgStylusDown, 0, PackPoint(1, 1)},        {kMsgStylusUp, 0, PackPoint(239, 0)},
        {kMsgAltStylusDown, 0, PackPoint(239, 319)}, {kMsgAltStylusUp, 0, PackPoint(239, 319)},
        {kMsgStylusDown, 0, PackPoint(120, 160)},    {kMsgStylusUp, 0, PackPoint(120, 160)},
    };
    EXPECT_EQ(Simplify(Drain()), want);
}

TEST_F(SdlWindow, KeysCarryHandheldCodesCtrlAndEveryRepeatWhileF11AndAltEnterStayWithTheWindow) {
    PushKey(true, SDLK_a, KMOD_LCTRL);
    PushKey(false, SDLK_a, KMOD_LCTRL);
    PushKey(true, SDLK_UP);
    PushKey(true, SDLK_UP, 0, true);
    PushKey(true, SDLK_UP, 0, true);
    PushKey(false, SDLK_UP);
    PushKey(true, SDLK_LSHIFT);  // no code: nothing
    PushKey(true, SDLK_F11);
    PushKey(false, SDLK_F11);
    PushKey(true, SDLK_RETURN);
    const std::vector<Seen> want = {
        {kMsgKeyDown, 'A', kKeyCtrlDown},
        {kMsgKeyUp, 'A', kKeyCtrlDown},
        {kMsgKeyDown, 0x26, 0},
        {kMsgKeyDown, 0x26, 0},
        {kMsgKeyDown, 0x26, 0},
        {kMsgKeyUp, 0x26, 0},
        {kMsgKeyDown, 13, 0},
    };
    EXPECT_EQ(Simplify(Drain()), want);
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    PushKey(true, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST(Keys, TheKeypadAndTheLetterBlockGoByPlaceTheRestByName) {
    struct Case {
        SDL_Scancode where;
        SDL_Keycode says;
        uint16_t code;
    };
    const Case cases[] = {
        // The keypad with Num Lock on, then off (the key says End, Down, Begin ...).
        {SDL_SCANCODE_KP_1, SDLK_KP_1, kKeyPad1},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, kKeyPad1 + 4},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, kKeyPad9},
        {SDL_SCANCODE_KP_1, SDLK_END, kKeyPad1},
        {SDL_SCANCODE_KP_8, SDLK_UP, kKeyPad1 + 7},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kKeyReturn},
        // The block on QWERTY and AZERTY (the same letters there), then QWERTZ, whose Z sits at
        // QWERTY's Y and is a block key, while its Y at QWERTY's Z is the letter Y.
        {SDL_SCANCODE_R, SDLK_r, kKeyBlock0},
        {SDL_SCANCODE_Y, SDLK_y, kKeyBlock0 + 2},
        {SDL_SCANCODE_G, SDLK_g, kKeyBlock0 + 4},
        {SDL_SCANCODE_N, SDLK_n, kKeyBlock8},
        {SDL_SCANCODE_Y, SDLK_z, kKeyBlock0 + 2},
        {SDL_SCANCODE_Z, SDLK_y, 'Y'},
        // AZERTY's A and Q are where QWERTY has Q and A: by name, so Q still ends the game.
        {SDL_SCANCODE_A, SDLK_q, 'Q'},
        {SDL_SCANCODE_Q, SDLK_a, 'A'},
        {SDL_SCANCODE_Z, SDLK_z, 'Z'},
        {SDL_SCANCODE_X, SDLK_x, 'X'},
        {SDL_SCANCODE_P, SDLK_p, kKeyP},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, kKeySpace},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, kKeyPause},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kKeyEscape},
        {SDL_SCANCODE_UP, SDLK_UP, kKeyUp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl::KeyCodeFor(c.where, c.says), c.code)
            << SDL_GetScancodeName(c.where) << "/" << SDL_GetKeyName(c.says);
    // No letter reaches the game by the block's codes, and no block key by its letter.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(kKeyBlock0 + i >= 'A' && kKeyBlock0 + i <= 'Z');
}

TEST(Pads, TheStickHasADeadZoneRoundTheMiddleAndComesInSteps) {
    struct Case {
        int rawX, rawY;
        int16_t x, y;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {5000, 5000, 0, 0},  // 7071 from the middle: inside
        {7999, 0, 0, 0},
        {8000, 0, 8192, 0},
        {-32768, 0, -32767, 0},
        {32767, -32768, 32767, -32767},
        {0, -20000, 0, -20480},  // to the nearest step of 1024
        {20000, 20500, 20480, 20480},
        {19900, 0, 19456, 0},
    };
    for (const Case& c : cases) {
        const sdl::StickPoint p = sdl::StickFor(c.rawX, c.rawY);
        EXPECT_EQ(p.x, c.x) << c.rawX << "," << c.rawY;
        EXPECT_EQ(p.y, c.y) << c.rawX << "," << c.rawY;
    }
}

TEST_F(SdlWindow, NewKeysCarryTheirCodesAndTheOldOnesStay) {
    PushKey(true, SDLK_END, 0, false, SDL_SCANCODE_KP_1);  // Num Lock off
    PushKey(false, SDLK_END, 0, false, SDL_SCANCODE_KP_1);
    PushKey(true, SDLK_z, 0, false, SDL_SCANCODE_Y);  // QWERTZ's Z
    PushKey(true, SDLK_z, 0, false, SDL_SCANCODE_Z);
    PushKey(true, SDLK_PAUSE, 0, false, SDL_SCANCODE_PAUSE);
    PushKey(true, SDLK_p, 0, false, SDL_SCANCODE_P);
    PushKey(true, SDLK_SPACE, 0, false, SDL_SCANCODE_SPACE);
    PushKey(true, SDLK_q, KMOD_LCTRL, false, SDL_SCANCODE_Q);
    PushKey(true, SDLK_KP_ENTER, KMOD_LALT, false, SDL_SCANCODE_KP_ENTER);  // full screen, no key
    const std::vector<Seen> want = {
        {kMsgKeyDown, kKeyPad1, 0},  {kMsgKeyUp, kKeyPad1, 0},         {kMsgKeyDown, kKeyBlock0 + 2, 0},
        {kMsgKeyDown, 'Z', 0},       {kMsgKeyDown, kKeyPause, 0},      {kMsgKeyDown, kKeyP, 0},
        {kMsgKeyDown, kKeySpace, 0}, {kMsgKeyDown, 'Q', kKeyCtrlDown},
    };
    EXPECT_EQ(Simplify(Drain()), want);
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A virtual controller through SDL's own game controller path: plugged in, its buttons and stick
// become pad messages, and unplugging it lets go of what it held.
TEST_F(SdlWindow, AGameControllerBecomesPadMessages) {
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
    // The offscreen window never has the keyboard's focus, without which SDL holds back a pad's
    // events (as it should for the game).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    ASSERT_TRUE(SDL_IsGameController(index));
    Drain();  // the controller is announced and opened
    const auto set = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(stick, b, down);
        SDL_JoystickUpdate();
    };
    const auto axis = [&](SDL_GameControllerAxis a, int v) {
        SDL_JoystickSetVirtualAxis(stick, a, Sint16(v));
        SDL_JoystickUpdate();
    };
    set(SDL_CONTROLLER_BUTTON_A, true);
    set(SDL_CONTROLLER_BUTTON_A, false);
    set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    set(SDL_CONTROLLER_BUTTON_START, true);
    set(SDL_CONTROLLER_BUTTON_GUIDE, true);  // nothing: no pad button ends or leaves the game
    set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone: nothing
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32700);  // the same step: nothing
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);  // the right stick: nothing
    const std::vector<Seen> want = {
        {kMsgPadButtonDown, uintptr_t(PadButton::a), 0},     {kMsgPadButtonUp, uintptr_t(PadButton::a), 0},
        {kMsgPadButtonDown, uintptr_t(PadButton::left), 0},  {kMsgPadButtonUp, uintptr_t(PadButton::left), 0},
        {kMsgPadButtonDown, uintptr_t(PadButton::start), 0}, {kMsgPadStick, PackStick(32767, 0), 0},
        {kMsgPadStick, PackStick(32767, -32767), 0},
    };
    EXPECT_EQ(Simplify(Drain()), want);

    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    // SDL may bring the stick back to the middle itself before it says the pad is gone; either
    // way the start button is let go and the stick ends in the middle.
    const std::vector<Seen> after = Simplify(Drain());
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    const Seen up{kMsgPadButtonUp, uintptr_t(PadButton::start), 0};
    EXPECT_EQ(std::count(after.begin(), after.end(), up), 1);
    Seen lastStick{};
    for (const Seen& m : after)
        if (m.message == kMsgPadStick) lastStick = m;
    EXPECT_EQ(lastStick, (Seen{kMsgPadStick, PackStick(0, 0), 0}));
    EXPECT_EQ(after.size(), size_t(std::count_if(after.begin(), after.end(), [](const Seen& m) {
                  return m.message == kMsgPadStick || m.message == kMsgPadButtonUp;
              })));
}

// The window tests' scripted pad: its lines move a virtual controller along SDL's own path, a
// press and its release in one go are both seen, and a line out of form is said and skipped.
TEST_F(SdlWindow, TheScriptedPadFollowsItsFileLineByLine) {
    test::ScratchDir dir;
    const std::string script = dir / "pad.txt";
    ASSERT_TRUE(test::WriteFile(script, ""));
    ::setenv("BONKO_VIRTUAL_PAD", script.c_str(), 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    sdl::AttachVirtualPadIfAsked();
    ::unsetenv("BONKO_VIRTUAL_PAD");
    Drain();  // the controller is announced and opened
    const auto append = [&](const std::string& lines) { std::ofstream(script, std::ios::app) << lines; };
    append("# a comment\na down\na up\nbogus\nleftx 99999\nstart sideways\nleftx -32768\n");
    testing::internal::CaptureStderr();
    const std::vector<Seen> got = Simplify(Drain());
    const std::string said = testing::internal::GetCapturedStderr();
    const std::vector<Seen> want = {{kMsgPadButtonDown, uintptr_t(PadButton::a), 0},
                                    {kMsgPadButtonUp, uintptr_t(PadButton::a), 0},
                                    {kMsgPadStick, PackStick(-32767, 0), 0}};
    EXPECT_EQ(got, want);
    for (const char* skipped : {"'bogus'", "'leftx 99999'", "'start sideways'"})
        EXPECT_NE(said.find(skipped), std::string::npos) << said;
    append("detach\n");
    const std::vector<Seen> after = Simplify(Drain());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), (Seen{kMsgPadStick, PackStick(0, 0), 0}));
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

TEST_F(SdlWindow, FocusChangesMinimisingClosingAndTheEndOfTheProgram) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already in the foreground: nothing
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    const std::vector<Seen> want = {
        {kMsgKillFocus, 0, 0}, {kMsgSetFocus, 0, 0}, {kMsgHibernate, 0, 0},
        {kMsgSetFocus, 0, 0},  {kMsgClose, 0, 0},
    };
    EXPECT_EQ(Simplify(Drain()), want);
    EXPECT_FALSE(IsWindow(window));  // the default procedure destroyed it on close

    // SDL's quit event (the session or a signal) closes the main window too.
    window = CreateMainWindow("SdlTest", "Again", Recording, 240, 320);
    ASSERT_NE(window, nullptr);
    Drain();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(Simplify(Drain()), (std::vector<Seen>{{kMsgClose, 0, 0}}));
}

TEST_F(SdlWindow, ASignalToEndClosesTheMainWindow) {
    ::kill(::getpid(), SIGTERM);
    EXPECT_EQ(Simplify(Drain()), (std::vector<Seen>{{kMsgClose, 0, 0}}));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SdlWindow, GetMessageWaitsForTheFrameTimeBetweenPaintsAndShowsEachToTheObserver) {
    int observed = 0;
    SetMessageObserver(
        [](const Message& m, void* count) { *static_cast<int*>(count) += m.message == kMsgPaint; },
        &observed);
    const uint32_t interval = sdl::FrameIntervalMs();
    ASSERT_GE(interval, 1u);
    Message m;
    const uint32_t start = TickCount();
    for (int paints = 0; paints < 6;) {
        InvalidateWindow(window);
        ASSERT_TRUE(GetMessage(m));
        paints += m.message == kMsgPaint;
    }
    // Six paints are five intervals apart at the least; without the wait they come at once.
    EXPECT_GE(TickCount() - start, 5 * interval);
    EXPECT_EQ(observed, 6);
    SetMessageObserver(nullptr, nullptr);
}

// Both ways of presenting: a streaming texture, and the window's surface (which the software
// renderer these tests run on gets by itself).
class SdlDisplayPath : public SdlWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ::setenv("BONKO_PRESENT", GetParam(), 1);
        SdlWindow::SetUp();
    }
    void TearDown() override {
        SdlWindow::TearDown();
        ::unsetenv("BONKO_PRESENT");
    }
};
INSTANTIATE_TEST_SUITE_P(Paths, SdlDisplayPath, ::testing::Values("texture", "surface", "auto"));

TEST_P(SdlDisplayPath, OnlyChangedFramesReachTheWindow) {
    ASSERT_TRUE(OpenDisplay(window, kFullScreen)) << SDL_GetError();
    const DisplayProperties p = GetDisplayProperties();
    EXPECT_EQ(p.width, 240u);
    EXPECT_EQ(p.height, 320u);
    EXPECT_EQ(p.xPitch, 2);
    EXPECT_GE(p.yPitch, 480);
    EXPECT_EQ(p.bitsPerPixel, 16);
    EXPECT_EQ(p.formatFlags, kDisplayRgb565);
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(sdlWindow, &minW, &minH);
    EXPECT_EQ(minW, 240);
    EXPECT_EQ(minH, 320);

    const auto frame = [&](uint16_t colour) {
        uint8_t* pixels = BeginDraw();
        if (!pixels) return false;
        EXPECT_EQ(BeginDraw(), nullptr);  // locked already
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x)
                std::memcpy(pixels + y * p.yPitch + x * 2, &colour, 2);
        return EndDraw() == 1;
    };
    const sdl::DisplayStats before = sdl::Stats();
    ASSERT_TRUE(frame(0xF800));
    ASSERT_TRUE(frame(0xF800));  // identical: neither uploaded nor shown
    ASSERT_TRUE(frame(0x07E0));
    sdl::DisplayNeedsPresent();  // an exposure: shown again, without an upload
    ASSERT_TRUE(frame(0x07E0));
    sdl::DisplayStats after = sdl::Stats();
    EXPECT_EQ(after.frames - before.frames, 4u);
    EXPECT_EQ(after.uploads - before.uploads, 2u);
    EXPECT_EQ(after.presents - before.presents, 3u);
    EXPECT_EQ(after.unchanged - before.unchanged, 1u);

    // Suspended, nothing can be drawn; resumed, the next frame is shown even when unchanged.
    ASSERT_TRUE(Suspend());
    EXPECT_EQ(BeginDraw(), nullptr);
    EXPECT_EQ(EndDraw(), 0);
    ASSERT_TRUE(Resume());
    ASSERT_TRUE(frame(0x07E0));
    EXPECT_EQ(sdl::Stats().presents - after.presents, 1u);
    EXPECT_EQ(sdl::Stats().uploads - after.uploads, 0u);

    ASSERT_TRUE(CloseDisplay());
    EXPECT_EQ(BeginDraw(), nullptr);
}

// The colour a 5-6-5 pixel has on the window: each channel's top bits repeated into its low ones.
SDL_Color Shown565(uint16_t v) {
    const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    return {Uint8(r << 3 | r >> 2), Uint8(g << 2 | g >> 4), Uint8(b << 3 | b >> 2), 255};
}

TEST_F(SdlWindow, TheSurfacePathScalesOnlyTheRowsThatChangedIntoTheWindow) {
    ::setenv("BONKO_PRESENT", "surface", 1);
    // Scale 2, with bars of 5 pixels left and right and 3 above and below.
    SDL_SetWindowSize(sdlWindow, 2 * 240 + 10, 2 * 320 + 6);
    ASSERT_TRUE(OpenDisplay(window, kFullScreen)) << SDL_GetError();
    ::unsetenv("BONKO_PRESENT");
    const DisplayProperties p = GetDisplayProperties();
    constexpr uint16_t kBack = 0x39E7, kBlock = 0xF81F;  // grey, magenta
    // The block covers screen columns 50-59 and rows 100-109 in the second frame.
    const auto frame = [&](bool block) {
        uint8_t* pixels = BeginDraw();
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) {
                const uint16_t v = block && x >= 50 && x < 60 && y >= 100 && y < 110 ? kBlock : kBack;
                std::memcpy(pixels + y * p.yPitch + x * 2, &v, 2);
            }
        ASSERT_EQ(EndDraw(), 1);
    };
    const auto at = [&](int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(sdlWindow);
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
        SDL_Color c{};
        SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
        return std::vector<int>{c.r, c.g, c.b};
    };
    const auto colour = [](SDL_Color c) { return std::vector<int>{c.r, c.g, c.b}; };
    const std::vector<int> black{0, 0, 0}, back = colour(Shown565(kBack)), block = colour(Shown565(kBlock));

    frame(false);
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 490);
    EXPECT_EQ(at(4, 100), black);
    EXPECT_EQ(at(5, 3), back);
    EXPECT_EQ(at(484, 642), back);
    EXPECT_EQ(at(485, 642), black);
    EXPECT_EQ(at(484, 643), black);

    // A mark on the window where the next frame does not change: left alone, as a partial update.
    const auto mark = [&](int x, int y) {
        const uint32_t white = SDL_MapRGB(surface->format, 255, 255, 255);
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, &white, 4);
    };
    mark(5 + 2 * 10, 3 + 2 * 100);  // the block's rows, not its columns
    mark(5 + 2 * 55, 3 + 2 * 150);  // its columns, not its rows
    frame(true);
    for (int y = 3 + 2 * 100; y < 3 + 2 * 110; ++y) {
        EXPECT_EQ(at(5 + 2 * 50 - 1, y), back) << y;
        EXPECT_EQ(at(5 + 2 * 50, y), block) << y;
        EXPECT_EQ(at(5 + 2 * 60 - 1, y), block) << y;
        EXPECT_EQ(at(5 + 2 * 60, y), back) << y;
    }
    EXPECT_EQ(at(5 + 2 * 55, 3 + 2 * 100 - 1), back);
    EXPECT_EQ(at(5 + 2 * 55, 3 + 2 * 110), back);
    const std::vector<int> white{255, 255, 255};
    EXPECT_EQ(at(5 + 2 * 10, 3 + 2 * 100), white);
    EXPECT_EQ(at(5 + 2 * 55, 3 + 2 * 150), white);

    // The same frame after an exposure is painted whole.
    sdl::DisplayNeedsPresent();
    frame(true);
    EXPECT_EQ(at(5 + 2 * 10, 3 + 2 * 100), back);
    EXPECT_EQ(at(5 + 2 * 55, 3 + 2 * 150), back);
    EXPECT_EQ(at(5 + 2 * 55, 3 + 2 * 105), block);

    // A larger window: scale 3, painted whole with its new bars.
    SDL_SetWindowSize(sdlWindow, 3 * 240 + 2, 3 * 320);
    Drain();
    frame(false);
    surface = SDL_GetWindowSurface(sdlWindow);
    ASSERT_EQ(surface->w, 722);
    EXPECT_EQ(at(0, 0), black);
    EXPECT_EQ(at(1, 0), back);
    EXPECT_EQ(at(720, 959), back);
    EXPECT_EQ(at(721, 959), black);
    EXPECT_EQ(at(1 + 3 * 55, 3 * 105), back);
}

// Fit on each way of presenting: the largest picture of the screen's shape, as crisp as its size
// allows (a blend only where two screen pixels meet), and taps mapped through the same placement.
class SdlFit : public SdlDisplayPath {
  protected:
    void SetUp() override {
        placement.fit = true;
        SdlDisplayPath::SetUp();
    }
};
INSTANTIATE_TEST_SUITE_P(Paths, SdlFit, ::testing::Values("texture", "surface"));

TEST_P(SdlFit, ThePictureFillsTheHeightCrispAndTapsFollowIt) {
    Resize(1280, 800);
    ASSERT_TRUE(OpenDisplay(window, kFullScreen)) << SDL_GetError();
    const DisplayProperties p = GetDisplayProperties();
    constexpr uint16_t kRed = 0xF800, kBlue = 0x001F;
    uint8_t* pixels = BeginDraw();
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            const uint16_t v = x < 120 ? kRed : kBlue;
            std::memcpy(pixels + y * p.yPitch + x * 2, &v, 2);
        }
    ASSERT_EQ(EndDraw(), 1);
    SDL_Surface* s = SDL_GetWindowSurface(sdlWindow);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 1280);
    const auto at = [&](int x, int y) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
        SDL_Color c{};
        SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
        return std::vector<int>{c.r, c.g, c.b};
    };
    const std::vector<int> black{0, 0, 0}, red{255, 0, 0}, blue{0, 0, 255};
    // 600 x 800 at (340, 0): the bars beside it, the picture from the top row to the bottom one.
    for (int y : {0, 400, 799}) {
        EXPECT_EQ(at(339, y), black) << y;
        EXPECT_EQ(at(341, y), red) << y;
        EXPECT_EQ(at(938, y), blue) << y;
        EXPECT_EQ(at(940, y), black) << y;
    }
    // Red meets blue at window column 640: at most two blended columns there, none elsewhere.
    int blended = 0;
    for (int x = 341; x < 939; ++x) {
        const std::vector<int> c = at(x, 400);
        if (c != red && c != blue) {
            ++blended;
            EXPECT_NEAR(x, 640, 2);
        }
    }
    EXPECT_LE(blended, 2);

    PushButton(true, SDL_BUTTON_LEFT, 340 + 25 + 1, 50 + 1);  // screen (10, 20)
    PushButton(false, SDL_BUTTON_LEFT, 1279, 799);            // the nearest screen corner
    PushButton(true, SDL_BUTTON_LEFT, 339, 400);              // on the bar
    const std::vector<Seen> want = {{kMsgStylusDown, 0, PackPoint(10, 20)},
                                    {kMsgStylusUp, 0, PackPoint(239, 319)}};
    EXPECT_EQ(Simplify(Drain()), want);
}

TEST_F(SdlWindow, TheDisplayNeedsItsWindow) {
    EXPECT_FALSE(OpenDisplay(nullptr, kFullScreen));
    EXPECT_EQ(BeginDraw(), nullptr);
    EXPECT_FALSE(SetViewport(0, 320, 0, 0));
}

class Instance : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        ::setenv("DISPLAY", ":7", 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("DISPLAY");
    }

    struct Start {
        int other = -1;       // what OtherIsRunning answered in the child: 1 or 0 (-1: it failed)
        bool raised = false;  // the first, answering meanwhile, was asked to come to the front
        std::string said;     // the child's stderr
    };

    // A start in a separate process, with `display` (when given) as its DISPLAY, while `first`
    // (when given) takes and answers the requests.
    static Start InChild(const char* name, SingleInstance* first = nullptr, const char* display = nullptr) {
        int err[2];
        if (::pipe(err) != 0) return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(err[1], 2);
            if (display) ::setenv("DISPLAY", display, 1);
            SingleInstance mine;
            ::_exit(mine.OtherIsRunning(name) ? 1 : 0);
        }
        ::close(err[1]);
        Start start;
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done != 0) {
                if (done == child && WIFEXITED(status)) start.other = WEXITSTATUS(status);
                break;
            }
            if (first) start.raised |= first->TakeRaiseRequests();
            ::usleep(5000);
        }
        char buffer[512];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
            start.said.append(buffer, size_t(n));
        ::close(err[0]);
        return start;
    }

    test::ScratchDir runtime_, data_;
};

TEST_F(Instance, TheFirstHoldsTheLockAndASecondStartAsksItToComeToTheFront) {
    SingleInstance first;
    EXPECT_FALSE(first.OtherIsRunning("BONKO"));
    EXPECT_FALSE(first.TakeRaiseRequests());
    for (int i = 0; i < 2; ++i) {
        const Start second = InChild("BONKO", &first);
        EXPECT_EQ(second.other, 1);
        EXPECT_TRUE(second.raised);
        EXPECT_EQ(second.said, "");  // answered: nothing to say
    }
    EXPECT_FALSE(first.TakeRaiseRequests());
    EXPECT_EQ(InChild("OTHER").other, 0);  // another name is another lock

    // Once the first is gone (as after a crash, when the kernel lets go of the lock), the next is first.
    first.Release();
    EXPECT_EQ(InChild("BONKO").other, 0);
    SingleInstance next;
    EXPECT_FALSE(next.OtherIsRunning("BONKO"));
}

TEST_F(Instance, TheLockBelongsToTheDataDirectoryWhateverTheRuntimeDirectory) {
    SingleInstance first;
    ASSERT_FALSE(first.OtherIsRunning("BONKO"));
    EXPECT_EQ(SingleInstance::LockDirectory(), data_.path() + "Larkwell/Bonkathon/");
    EXPECT_EQ(::access((data_.path() + "Larkwell/Bonkathon/bonko-BONKO.lock").c_str(), F_OK), 0);

    // Another runtime directory, the same settings: the same game, raised through its socket.
    test::ScratchDir otherRuntime;
    ::setenv("XDG_RUNTIME_DIR", otherRuntime.path().c_str(), 1);
    const Start second = InChild("BONKO", &first);
    EXPECT_EQ(second.other, 1);
    EXPECT_TRUE(second.raised);

    // Other settings, the same runtime directory: another game.
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    test::ScratchDir otherData;
    ::setenv("XDG_DATA_HOME", otherData.path().c_str(), 1);
    EXPECT_EQ(InChild("BONKO").other, 0);
}

TEST_F(Instance, AChildOfTheFirstNeverHoldsTheLock) {
    // The first forks a child that lives on (as SDL's message box does), then dies.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        SingleInstance lock;
        if (lock.OtherIsRunning("BONKO")) ::_exit(2);
        const pid_t box = ::fork();
        if (box == 0) {
            ::sleep(30);
            ::_exit(0);
        }
        (void)!::write(pipeEnds[1], &box, sizeof box);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    pid_t box = -1;
    ASSERT_EQ(::read(pipeEnds[0], &box, sizeof box), ssize_t(sizeof box));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::kill(box, 0), 0) << "the child should still live";

    const Start next = InChild("BONKO");
    ::kill(box, SIGKILL);
    EXPECT_EQ(next.other, 0) << "the orphan kept the lock";
}

TEST_F(Instance, ASecondStartSaysWhenTheFirstDoesNotAnswerOrShowsElsewhere) {
    SingleInstance first;
    ASSERT_FALSE(first.OtherIsRunning("BONKO"));
    const Start silent = InChild("BONKO");  // nobody takes the requests
    EXPECT_EQ(silent.other, 1);
    EXPECT_NE(silent.said.find("does not answer"), std::string::npos) << silent.said;
    EXPECT_NE(silent.said.find(std::to_string(::getpid())), std::string::npos) << silent.said;
    first.TakeRaiseRequests();  // the late request still raises it: the player asked

    const Start elsewhere = InChild("BONKO", &first, ":8.0");
    EXPECT_EQ(elsewhere.other, 1);
    EXPECT_FALSE(elsewhere.raised);
    EXPECT_NE(elsewhere.said.find("on display :7, not on :8"), std::string::npos) << elsewhere.said;

    const Start sameScreen = InChild("BONKO", &first, ":7.0");
    EXPECT_TRUE(sameScreen.raised);
    EXPECT_EQ(sameScreen.said, "");
}

TEST_F(Instance, ALockFileAndSocketLeftByAKilledFirstDoNotStopTheNext) {
    const pid_t killed = ::fork();
    if (killed == 0) {
        SingleInstance lock;
        (void)lock.OtherIsRunning("BONKO");
        ::pause();
        ::_exit(0);
    }
    // Until it has written its socket into the lock file, a second start waits for it.
    const std::string lockFile = data_.path() + "Larkwell/Bonkathon/bonko-BONKO.lock";
    for (int i = 0; i < 400 && test::ReadFile(lockFile).find(".sock\n") == std::string::npos; ++i)
        ::usleep(5000);
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    SingleInstance next;
    EXPECT_FALSE(next.OtherIsRunning("BONKO"));
    EXPECT_EQ(InChild("BONKO", &next).other, 1);
}

// A lock file that cannot be opened (a directory in its place opens for no one, root included)
// leaves this start alone and first, and says that a second copy would go unnoticed.
TEST_F(Instance, ALockFileThatCannotBeOpenedIsSaid) {
    const std::string lockFile = data_.path() + "Larkwell/Bonkathon/bonko-BONKO.lock";
    ASSERT_EQ(::mkdir((data_.path() + "Larkwell").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((data_.path() + "Larkwell/Bonkathon").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(lockFile.c_str(), 0700), 0);
    const Start start = InChild("BONKO");
    EXPECT_EQ(start.other, 0);
    EXPECT_EQ(start.said.rfind("BONKO: the lock file " + lockFile + " cannot be opened (", 0), 0u)
        << start.said;
    EXPECT_NE(start.said.find("a second copy of the game would not be noticed"), std::string::npos)
        << start.said;
}

TEST_F(Instance, ARuntimeDirectoryOthersCanWriteIsNotUsed) {
    ASSERT_EQ(::chmod(runtime_.path().c_str(), 0777), 0);
    const std::string dir = SingleInstance::Directory();
    EXPECT_NE(dir, runtime_.path());
    EXPECT_EQ(dir.rfind("/tmp/bonko-runtime-", 0), 0u) << dir;
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::Directory(), dir);
}

}  // namespace
}  // namespace bonko
