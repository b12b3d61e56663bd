// Memory display of the headless backend: any size, pitch and format flags a test asks for.
#include <algorithm>
#include <cstdlib>

#include "platform/display.h"
#include "platform/headless/headless.h"

namespace bonko {
namespace {

struct HeadlessDisplay {
    platform::DisplayProperties properties = headless::DefaultDisplay();
    std::vector<uint8_t> buffer;
    size_t origin = 0;
    std::vector<std::vector<uint8_t>> presented;
    headless::DisplayCounters counters;
    bool failOpen = false, failViewport = false, failInput = false, failBeginDraw = false;
    bool locked = false;
    size_t historyLimit = 0;
};

HeadlessDisplay& State() {
    static HeadlessDisplay state;
    return state;
}

// Lays the buffer out so that every pixel reachable through the pitches lies inside it, whatever
// their signs. Both axes span the longer side, since rotated displays address the portrait image
// across their own width and height.
void Allocate(HeadlessDisplay& d) {
    const int64_t side = std::max<int64_t>({d.properties.width, d.properties.height, 1});
    const int64_t bytes = std::max<int64_t>((d.properties.bitsPerPixel + 7) / 8, 1);
    int64_t lo = 0, hi = 0;
    for (int64_t cx : {int64_t{0}, side - 1})
        for (int64_t cy : {int64_t{0}, side - 1}) {
            const int64_t offset = cx * d.properties.xPitch + cy * d.properties.yPitch;
            lo = std::min(lo, offset);
            hi = std::max(hi, offset);
        }
    d.origin = size_t(-lo);
    d.buffer.assign(size_t(hi - lo + bytes), 0);
}

}  // namespace

platform::DisplayProperties headless::DefaultDisplay() {
    return {240, 320, 2, 480, 16, platform::kDisplayRgb565};
}

void headless::ConfigureDisplay(const platform::DisplayProperties& properties) {
    auto& d = State();
    d.properties = properties;
    Allocate(d);
}

const headless::DisplayCounters& headless::Counters() {
    return State().counters;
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
    auto& d = State();
    if (d.buffer.empty()) Allocate(d);
    return d.buffer;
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
size_t headless::FrameOrigin() {
    return State().origin;
}

uint32_t headless::PixelOf(const std::vector<uint8_t>& frame, int x, int y, int bytes) {
    const auto& p = State().properties;
    const int64_t at = int64_t(State().origin) + int64_t(x) * p.xPitch + int64_t(y) * p.yPitch;
    if (at < 0 || at + bytes > int64_t(frame.size())) std::abort();
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(frame[size_t(at) + i]) << (8 * i);
    return value;
}

void headless::Reset() {
    auto& d = State();
    d = HeadlessDisplay{};
    Allocate(d);
    SetTicks(0);
    ClearMessageBoxes();
    ResetAudio();
    FailThreadStart(false);
    ResetWindows();
}

bool platform::OpenDisplay(WindowHandle, int) {
    auto& d = State();
    if (d.failOpen) return false;
    if (d.buffer.empty()) Allocate(d);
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
// buttons. Return (13) deliberately is none of them.
platform::KeyList platform::GetDefaultKeys(int) {
    return {{0x26, 0, 0}, {0x28, 0, 0}, {0x25, 0, 0}, {0x27, 0, 0},
            {0xC1, 0, 0}, {0xC2, 0, 0}, {0xC3, 0, 0}, {0xC4, 0, 0}};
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
    auto& d = State();
    ++d.counters.beginDraws;
    if (d.failBeginDraw || d.counters.suspended) return nullptr;
    if (d.buffer.empty()) Allocate(d);
    d.locked = true;
    return d.buffer.data() + d.origin;
}

int platform::EndDraw() {
    auto& d = State();
    ++d.counters.endDraws;
    if (!d.locked) return 0;
    d.locked = false;
    if (d.historyLimit != 0 && d.presented.size() >= d.historyLimit)
        d.presented.erase(d.presented.begin(), d.presented.end() - (d.historyLimit - 1));
    d.presented.push_back(d.buffer);
    return 1;
}

}  // namespace bonko
