// Memory display of the headless backend: any size, pitch and format flags a test asks for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace bonko {
namespace {

// The memory is laid out as guard band, frame, guard band. The frame holds exactly the bytes the
// properties address; the bands are filled with a known pattern and compared after every frame.
struct HeadlessDisplay {
    platform::DisplayProperties properties = headless::DefaultDisplay();
    std::vector<uint8_t> memory;
    size_t guard = 0;       // bytes of each band
    size_t frameBytes = 0;  // bytes between the bands
    size_t origin = 0;      // pixel (0, 0), counted from the start of the frame
    bool allocated = false;
    std::vector<uint8_t> view;  // FrameBuffer()'s copy of the frame
    std::vector<std::vector<uint8_t>> presented;
    headless::DisplayCounters counters;
    bool failOpen = false, failViewport = false, failInput = false, failBeginDraw = false;
    bool locked = false;
    size_t historyLimit = 0;
    bool recordFrames = true;
    bool keyboardKeys = false;
};

HeadlessDisplay& State() {
    static HeadlessDisplay state;
    return state;
}

// Sides beyond this are a mistake in the test, not a display.
constexpr int64_t kMaxSide = 1 << 16;
// The least band on either side, for strays that land just past the frame.
constexpr int64_t kMinGuard = 4096;

uint8_t GuardByte(size_t i) {
    return uint8_t(0xA5 ^ (i * 37));
}

// [lowest, highest] offset of a pixel (x, y), 0 <= x < columns, 0 <= y < rows, through the pitches.
std::pair<int64_t, int64_t> Reach(const platform::DisplayProperties& p, int64_t columns, int64_t rows) {
    int64_t lo = 0, hi = 0;
    for (int64_t x : {int64_t{0}, columns - 1})
        for (int64_t y : {int64_t{0}, rows - 1}) {
            const int64_t offset = x * p.xPitch + y * p.yPitch;
            lo = std::min(lo, offset);
            hi = std::max(hi, offset);
        }
    return {lo, hi};
}

void Allocate(HeadlessDisplay& d) {
    const auto& p = d.properties;
    if (p.width > kMaxSide || p.height > kMaxSide) {
        std::fprintf(stderr, "headless display: %u x %u is beyond the memory display's %lld pixels a side\n",
                     p.width, p.height, static_cast<long long>(kMaxSide));
        std::abort();
    }
    const int64_t bytes = std::clamp<int64_t>((int64_t(p.bitsPerPixel) + 7) / 8, 1, 4);
    int64_t lo = 0, frameBytes = 0;
    if (p.width > 0 && p.height > 0) {
        const auto [low, high] = Reach(p, p.width, p.height);
        lo = low;
        frameBytes = high - low + bytes;
    }
    // The bands also cover every pixel that a transfer of the whole screen, up to 4 bytes a pixel,
    // could reach through these pitches: a presenter that ignores the display's size or depth then
    // writes into a band, where it is counted, and never into the heap.
    const auto [reachLo, reachHi] = Reach(p, std::max<int64_t>(p.width, platform::kScreenWidth),
                                          std::max<int64_t>(p.height, platform::kScreenHeight));
    const int64_t guard = std::max({kMinGuard, lo - reachLo, reachHi + 4 - (lo + frameBytes)});
    d.guard = size_t(guard);
    d.frameBytes = size_t(frameBytes);
    d.origin = size_t(-lo);
    d.memory.assign(d.frameBytes + 2 * d.guard, 0);
    for (size_t i = 0; i < d.guard; ++i) {
        d.memory[i] = GuardByte(i);
        d.memory[d.guard + d.frameBytes + i] = GuardByte(i);
    }
    d.allocated = true;
}

HeadlessDisplay& Allocated() {
    auto& d = State();
    if (!d.allocated) Allocate(d);
    return d;
}

// True when both bands are intact; restores them either way, so that each frame is judged alone.
bool GuardsIntact(HeadlessDisplay& d) {
    bool intact = true;
    for (size_t i = 0; i < d.guard; ++i) {
        uint8_t& before = d.memory[i];
        uint8_t& after = d.memory[d.guard + d.frameBytes + i];
        if (before != GuardByte(i) || after != GuardByte(i)) {
            intact = false;
            before = after = GuardByte(i);
        }
    }
    return intact;
}

std::vector<uint8_t> FrameCopy(const HeadlessDisplay& d) {
    const auto first = d.memory.begin() + ptrdiff_t(d.guard);
    return std::vector<uint8_t>(first, first + ptrdiff_t(d.frameBytes));
}

}  // namespace

platform::DisplayProperties headless::DefaultDisplay() {
    using platform::kScreenHeight, platform::kScreenWidth;
    return {kScreenWidth, kScreenHeight, 2, 2 * kScreenWidth, 16, platform::kDisplayRgb565};
}

void headless::ConfigureDisplay(const platform::DisplayProperties& properties) {
    auto& d = State();
    d.properties = properties;
    Allocate(d);
}

void headless::ResetDisplay() {
    auto& d = State();
    d = HeadlessDisplay{};
    Allocate(d);
}

const headless::DisplayCounters& headless::Counters() {
    return State().counters;
}
void headless::UseKeyboardKeys(bool keyboard) {
    State().keyboardKeys = keyboard;
}

void headless::FailOpenDisplay(bool fail) {
    State().failOpen = fail;
}
void headless::FailSetViewport(bool fail) {
    State().failViewport = fail;
}
void headless::FailOpenInput(bool fail) {
    State().failInput = fail;
}
void headless::FailBeginDraw(bool fail) {
    State().failBeginDraw = fail;
}

const std::vector<uint8_t>& headless::FrameBuffer() {
    auto& d = Allocated();
    d.view = FrameCopy(d);
    return d.view;
}
const std::vector<std::vector<uint8_t>>& headless::PresentedFrames() {
    return State().presented;
}
void headless::ClearPresentedFrames() {
    State().presented.clear();
}
void headless::SetFrameHistoryLimit(size_t limit) {
    State().historyLimit = limit;
}
void headless::SetRecordFrames(bool record) {
    State().recordFrames = record;
}
size_t headless::FrameOrigin() {
    return Allocated().origin;
}

uint32_t headless::PixelOf(const std::vector<uint8_t>& frame, int x, int y, int bytes) {
    const auto& d = Allocated();
    const auto& p = d.properties;
    const int64_t at = int64_t(d.origin) + int64_t(x) * p.xPitch + int64_t(y) * p.yPitch;
    if (at < 0 || at + bytes > int64_t(frame.size())) std::abort();
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(frame[size_t(at) + i]) << (8 * i);
    return value;
}

bool platform::OpenDisplay(WindowHandle, int) {
    auto& d = Allocated();
    if (d.failOpen) return false;
    ++d.counters.opens;
    d.counters.displayOpen = true;
    return true;
}

bool platform::CloseDisplay() {
    auto& d = State();
    ++d.counters.closes;
    d.counters.displayOpen = false;
    return true;
}

platform::DisplayProperties platform::GetDisplayProperties() {
    return State().properties;
}

bool platform::SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) {
    return !State().failViewport;
}

bool platform::OpenInput() {
    auto& d = State();
    if (d.failInput) return false;
    ++d.counters.inputOpens;
    d.counters.inputOpen = true;
    return true;
}

bool platform::CloseInput() {
    auto& d = State();
    ++d.counters.inputCloses;
    d.counters.inputOpen = false;
    return true;
}

// Key codes as a handheld reports them for its buttons: the cursor keys, then four application
// buttons. Return deliberately is none of them.
platform::KeyList platform::GetDefaultKeys(int) {
    if (State().keyboardKeys) return KeyboardKeys();
    return {{kKeyUp, 0, 0}, {kKeyDown, 0, 0}, {kKeyLeft, 0, 0}, {kKeyRight, 0, 0},
            {0xC1, 0, 0},   {0xC2, 0, 0},     {0xC3, 0, 0},     {0xC4, 0, 0}};
}

bool platform::Suspend() {
    auto& d = State();
    ++d.counters.suspends;
    d.counters.suspended = true;
    return true;
}

bool platform::Resume() {
    auto& d = State();
    ++d.counters.resumes;
    d.counters.suspended = false;
    return true;
}

uint8_t* platform::BeginDraw() {
    auto& d = Allocated();
    ++d.counters.beginDraws;
    if (d.failBeginDraw || d.counters.suspended) return nullptr;
    d.locked = true;
    return d.memory.data() + d.guard + d.origin;
}

int platform::EndDraw() {
    auto& d = Allocated();
    ++d.counters.endDraws;
    if (!d.locked) return 0;
    d.locked = false;
    if (!d.recordFrames) return 1;
    if (!GuardsIntact(d)) ++d.counters.guardViolations;
    if (d.historyLimit != 0 && d.presented.size() >= d.historyLimit)
        d.presented.erase(d.presented.begin(), d.presented.end() - ptrdiff_t(d.historyLimit - 1));
    d.presented.push_back(FrameCopy(d));
    return 1;
}

}  // namespace bonko
