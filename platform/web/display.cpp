// The game display in a page: the frame buffer is memory of the program with the pitch of the
// game's RGB565 screen; the rows of a frame that differ from the last one shown are turned into
// RGBA and put into the page's 2D canvas (which the page scales by whole numbers, crisp), an
// unchanged row costs a comparison. The eight bits of a channel repeat its top bits, as a GPU
// expands 565. The loops are WebAssembly SIMD, which the web tree always builds with.
#include <emscripten/emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>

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

// One row of RGB565 as RGBA (little-endian: red in the lowest byte), each channel's top bits
// repeated below them, eight pixels at a time: red with green above it in one 16-bit lane, blue
// with the opaque alpha in another, the two interleaved into the four bytes of each pixel.
void ConvertRow(const uint16_t* in, uint32_t* out) {
    static_assert(kWidth % 8 == 0);
    const v128_t low5 = wasm_u16x8_splat(0x1F), low6 = wasm_u16x8_splat(0x3F),
                 alpha = wasm_u16x8_splat(0xFF00);
    for (int x = 0; x < kWidth; x += 8) {
        const v128_t v = wasm_v128_load(in + x);
        const v128_t r = wasm_u16x8_shr(v, 11), g = wasm_v128_and(wasm_u16x8_shr(v, 5), low6),
                     b = wasm_v128_and(v, low5);
        const v128_t r8 = wasm_v128_or(wasm_i16x8_shl(r, 3), wasm_u16x8_shr(r, 2));
        const v128_t g8 = wasm_v128_or(wasm_i16x8_shl(g, 2), wasm_u16x8_shr(g, 4));
        const v128_t b8 = wasm_v128_or(wasm_i16x8_shl(b, 3), wasm_u16x8_shr(b, 2));
        const v128_t rg = wasm_v128_or(r8, wasm_i16x8_shl(g8, 8)), ba = wasm_v128_or(b8, alpha);
        wasm_v128_store(out + x, wasm_i16x8_shuffle(rg, ba, 0, 8, 1, 9, 2, 10, 3, 11));
        wasm_v128_store(out + x + 4, wasm_i16x8_shuffle(rg, ba, 4, 12, 5, 13, 6, 14, 7, 15));
    }
}

// Compares one row of two frames sixteen bytes at a time.
bool SameRow(const uint8_t* a, const uint8_t* b, int y) {
    static_assert(kPitch % 16 == 0);
    const uint8_t* p = a + size_t(y) * kPitch;
    const uint8_t* q = b + size_t(y) * kPitch;
    v128_t differ = wasm_i32x4_splat(0);
    for (int i = 0; i < kPitch; i += 16)
        differ = wasm_v128_or(differ, wasm_v128_xor(wasm_v128_load(p + i), wasm_v128_load(q + i)));
    return !wasm_v128_any_true(differ);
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

// The page's events come whether or not the game has opened its input: nothing to open.
bool platform::OpenInput() {
    return true;
}

bool platform::CloseInput() {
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
    // The RGBA copy holds the frame shown last: only the rows that changed are converted again,
    // and the rows from the first to the last of them go to the canvas (putting the changed rows
    // in bands of their own measured no faster).
    int top = kHeight, bottom = 0;
    for (int y = 0; y < kHeight; ++y) {
        if (d.shownValid && SameRow(drawn, shown, y)) continue;
        ConvertRow(reinterpret_cast<const uint16_t*>(drawn + size_t(y) * kPitch),
                   d.rgba.data() + size_t(y) * kWidth);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (top == kHeight) {
        ++d.unchangedFrames;
        return 1;
    }
    d.unchangedFrames = 0;
    bonko_web_present(reinterpret_cast<const uint8_t*>(d.rgba.data()), kWidth, kHeight, top, bottom - top);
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
