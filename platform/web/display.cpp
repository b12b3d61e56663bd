// The game display in a page: the frame buffer is memory of the program with the pitch of the
// game's RGB565 screen; a frame that differs from the last one shown is turned into RGBA and
// put into the page's 2D canvas (which the page scales by whole numbers, crisp), an unchanged one
// costs a comparison. The eight bits of a channel repeat its top bits, as a GPU expands 565.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/web/internal.h"

namespace bonko {
namespace {

constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight;
constexpr int kPitch = kWidth * 2;

struct WebDisplay {
    bool open = false;
    bool suspended = false;
    bool locked = false;
    bool inputOpen = false;
    // The frame handed out by BeginDraw and the last one shown.
    std::vector<uint8_t> frames[2];
    int drawing = 0;
    bool shownValid = false;
    std::vector<uint32_t> rgba;
    uint64_t frameCount = 0, presents = 0;
    int unchangedFrames = 0;  // frames in a row that showed nothing new
    double endDrawMs = 0;     // time spent ending frames: comparing, converting, putting into the canvas
};

WebDisplay& State() {
    static WebDisplay display;
    return display;
}

// Every present routine writes every pixel of the screen, so the frame handed out never needs to start
// as a copy of the one shown.

// Converts rows [top, bottom) of the frame to RGBA (little-endian: red in the lowest byte), each
// channel's top bits repeated below them, and puts them into the canvas. Plain arithmetic, which
// the compiler turns into SIMD.
void Show(WebDisplay& d, const uint8_t* frame, int top, int bottom) {
    uint32_t* out = d.rgba.data();
    const auto* in = reinterpret_cast<const uint16_t*>(frame);
    for (int i = top * kWidth; i < bottom * kWidth; ++i) {
        const uint32_t v = in[i];
        const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
        out[i] =
            0xFF000000u | ((b << 3) | (b >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((r << 3) | (r >> 2));
    }
    bonko_web_present(reinterpret_cast<const uint8_t*>(out), kWidth, kHeight, top, bottom - top);
}

// Compares one row of two frames a word at a time (the C library's memcmp goes byte by byte).
bool SameRow(const uint8_t* a, const uint8_t* b, int y) {
    const auto* p = reinterpret_cast<const uint64_t*>(a + size_t(y) * kPitch);
    const auto* q = reinterpret_cast<const uint64_t*>(b + size_t(y) * kPitch);
    uint64_t differ = 0;
    for (int i = 0; i < kPitch / 8; ++i)
        differ |= p[i] ^ q[i];
    return differ == 0;
}

}  // namespace

bool web::DisplayIdle() {
    return State().unchangedFrames >= 2;
}

bool web::DisplaySuspended() {
    return State().suspended || !State().open;
}

bool platform::OpenDisplay(WindowHandle window, int) {
    auto& d = State();
    if (!window) return false;
    for (auto& frame : d.frames)
        frame.assign(size_t(kPitch) * kHeight, 0);
    d.rgba.assign(size_t(kWidth) * kHeight, 0);
    d.drawing = 0;
    d.shownValid = false;
    d.suspended = false;
    d.open = true;
    return true;
}

bool platform::CloseDisplay() {
    State().open = false;
    State().locked = false;
    return true;
}

platform::DisplayProperties platform::GetDisplayProperties() {
    return {uint32_t(kWidth), uint32_t(kHeight), 2, kPitch, 16, kDisplayRgb565};
}

bool platform::SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) {
    return State().open;
}

bool platform::OpenInput() {
    State().inputOpen = true;
    return true;
}

bool platform::CloseInput() {
    State().inputOpen = false;
    return true;
}

platform::KeyList platform::GetDefaultKeys(int) {
    return KeyboardKeys();
}

bool platform::Suspend() {
    State().suspended = true;
    return true;
}

bool platform::Resume() {
    auto& d = State();
    d.suspended = false;
    d.shownValid = false;  // the canvas may have been cleared meanwhile
    return true;
}

uint8_t* platform::BeginDraw() {
    auto& d = State();
    if (!d.open || d.suspended || d.locked) return nullptr;
    d.locked = true;
    return d.frames[d.drawing].data();
}

int platform::EndDraw() {
    auto& d = State();
    if (!d.locked) return 0;
    d.locked = false;
    ++d.frameCount;
    const double start = emscripten_get_now();
    struct Timed {
        double start;
        double& total;
        ~Timed() { total += emscripten_get_now() - start; }
    } timed{start, d.endDrawMs};
    const uint8_t* drawn = d.frames[d.drawing].data();
    const uint8_t* shown = d.frames[1 - d.drawing].data();
    // Only the rows from the first to the last that changed go to the canvas.
    int top = 0, bottom = kHeight;
    if (d.shownValid) {
        while (top < kHeight && SameRow(drawn, shown, top))
            ++top;
        if (top == kHeight) {
            ++d.unchangedFrames;
            return 1;
        }
        while (SameRow(drawn, shown, bottom - 1))
            --bottom;
    }
    d.unchangedFrames = 0;
    Show(d, drawn, top, bottom);
    ++d.presents;
    d.drawing = 1 - d.drawing;
    d.shownValid = true;
    return 1;
}

}  // namespace bonko

// For the page's tests and benchmark: 0 frames ended, 1 frames put into the canvas, 2 the
// milliseconds spent ending them.
extern "C" EMSCRIPTEN_KEEPALIVE double bonko_web_display_stat(int which) {
    const auto& d = bonko::State();
    return which == 0 ? double(d.frameCount) : which == 1 ? double(d.presents) : d.endDrawMs;
}
