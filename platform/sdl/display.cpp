// The game display over SDL2: the frame buffer is system memory with the pitch of an RGB565
// streaming texture; a frame that differs from the last one shown is uploaded into the texture and
// presented with whole-number scaling between black bars, an unchanged one costs a comparison.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/video.h"

namespace bonko {
namespace {

constexpr uint32_t kDefaultRefreshHz = 60;

struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int pitch = sdl::kScreenWidth * 2;
    // The frame handed out by BeginDraw and the last one shown. Every present routine writes all
    // 240 x 320 pixels, so the frame handed out never needs to start as a copy of the other.
    std::vector<uint8_t> frames[2];
    int drawing = 0;
    bool shownValid = false;  // frames[1 - drawing] is what the texture holds
    bool presentNeeded = true;
    bool suspended = false;
    bool locked = false;
    bool inputOpen = false;
    uint32_t interval = 1000 / kDefaultRefreshHz;
    sdl::DisplayStats stats;
};

SdlDisplay& State() {
    static SdlDisplay display;
    return display;
}

uint32_t IntervalOf(SDL_Window* window) {
    SDL_DisplayMode mode{};
    uint32_t hz = kDefaultRefreshHz;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        hz = uint32_t(mode.refresh_rate);
    // Rounded down: waiting a fraction too little costs nothing under vsync, too much a frame.
    return std::max<uint32_t>(1, 1000 / hz);
}

bool CreateTexture(SdlDisplay& d) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                  sdl::kScreenWidth, sdl::kScreenHeight);
    if (!d.texture) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(d.texture, nullptr, &pixels, &pitch) != 0 || pitch < sdl::kScreenWidth * 2) {
        if (pixels) SDL_UnlockTexture(d.texture);
        SDL_DestroyTexture(d.texture);
        d.texture = nullptr;
        return false;
    }
    SDL_UnlockTexture(d.texture);
    d.pitch = pitch;
    return true;
}

void Close(SdlDisplay& d) {
    if (d.texture) SDL_DestroyTexture(d.texture);
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    d.texture = nullptr;
    d.renderer = nullptr;
    d.window = nullptr;
    d.locked = false;
    d.shownValid = false;
}

bool Upload(SdlDisplay& d, const uint8_t* frame) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(d.texture, nullptr, &pixels, &pitch) != 0) return false;
    auto* out = static_cast<uint8_t*>(pixels);
    if (pitch == d.pitch) {
        std::memcpy(out, frame, size_t(d.pitch) * sdl::kScreenHeight);
    } else {
        for (int y = 0; y < sdl::kScreenHeight; ++y)
            std::memcpy(out + size_t(y) * pitch, frame + size_t(y) * d.pitch, sdl::kScreenWidth * 2);
    }
    SDL_UnlockTexture(d.texture);
    return true;
}

void Present(SdlDisplay& d) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(d.renderer, &w, &h) != 0) return;
    const sdl::Letterbox box = sdl::Letterbox::Fit(w, h);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
    const SDL_Rect target{box.x, box.y, box.width(), box.height()};
    SDL_RenderCopy(d.renderer, d.texture, nullptr, &target);
    SDL_RenderPresent(d.renderer);
}

}  // namespace

void sdl::DisplayNeedsPresent() {
    State().presentNeeded = true;
}

void sdl::DisplayLostTextures() {
    auto& d = State();
    if (!d.renderer) return;
    if (d.texture) SDL_DestroyTexture(d.texture);
    d.texture = nullptr;
    const int pitch = d.pitch;
    // A texture of another pitch would not fit the frames the game is drawing into; then the
    // display stays dark rather than being written out of bounds.
    if (!CreateTexture(d) || d.pitch != pitch) {
        if (d.texture) SDL_DestroyTexture(d.texture);
        d.texture = nullptr;
        d.pitch = pitch;
    }
    d.shownValid = false;
    d.presentNeeded = true;
}

void sdl::ToggleFullScreen(SDL_Window* window) {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    State().presentNeeded = true;
}

// Suspended, nothing is shown and the game's timing follows the measured milliseconds anyway:
// frames come at the handheld's polling period instead of the display's.
constexpr uint32_t kSuspendedIntervalMs = 50;

uint32_t sdl::FrameIntervalMs() {
    return State().suspended ? kSuspendedIntervalMs : State().interval;
}

sdl::Letterbox sdl::PlacementIn(SDL_Window* window, double* toPixelsX, double* toPixelsY) {
    const auto& d = State();
    int ww = 1, wh = 1, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (!(d.window == window && d.renderer && SDL_GetRendererOutputSize(d.renderer, &pw, &ph) == 0))
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
    if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) {
        ww = wh = 1;
        pw = ph = 1;
    }
    *toPixelsX = double(pw) / ww;
    *toPixelsY = double(ph) / wh;
    return Letterbox::Fit(pw, ph);
}

sdl::DisplayStats sdl::Stats() {
    return State().stats;
}

void sdl::CloseDisplayForReset() {
    Close(State());
    State() = SdlDisplay{};
}

bool platform::OpenDisplay(WindowHandle window, int) {
    auto& d = State();
    SDL_Window* sdlWindow = sdl::SdlWindowOf(window);
    if (!sdlWindow) return false;
    if (d.renderer) return d.window == sdlWindow;
    d.window = sdlWindow;
    d.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!d.renderer) d.renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
    if (!d.renderer) d.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!d.renderer || !CreateTexture(d)) {
        std::fprintf(stderr, "BONKO: SDL: %s\n", SDL_GetError());
        Close(d);
        return false;
    }
    // Only now: SDL forgets a minimum size set before the renderer had its window.
    SDL_SetWindowMinimumSize(sdlWindow, sdl::kScreenWidth, sdl::kScreenHeight);
    for (auto& frame : d.frames)
        frame.assign(size_t(d.pitch) * sdl::kScreenHeight, 0);
    d.drawing = 0;
    d.shownValid = false;
    d.presentNeeded = true;
    d.suspended = false;
    d.interval = IntervalOf(sdlWindow);
    SDL_DisableScreenSaver();
    return true;
}

bool platform::CloseDisplay() {
    Close(State());
    return true;
}

platform::DisplayProperties platform::GetDisplayProperties() {
    return {uint32_t(sdl::kScreenWidth), uint32_t(sdl::kScreenHeight), 2, State().pitch, 16, kDisplayRgb565};
}

bool platform::SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) {
    return State().renderer != nullptr;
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
    return sdl::DefaultKeys();
}

// Suspended, nothing is drawn, and the screensaver may run again.
bool platform::Suspend() {
    State().suspended = true;
    SDL_EnableScreenSaver();
    return true;
}

bool platform::Resume() {
    auto& d = State();
    d.suspended = false;
    d.presentNeeded = true;
    if (d.renderer) SDL_DisableScreenSaver();
    return true;
}

uint8_t* platform::BeginDraw() {
    auto& d = State();
    if (!d.renderer || !d.texture || d.suspended || d.locked) return nullptr;
    d.locked = true;
    return d.frames[d.drawing].data();
}

int platform::EndDraw() {
    auto& d = State();
    if (!d.locked) return 0;
    d.locked = false;
    ++d.stats.frames;
    std::vector<uint8_t>& drawn = d.frames[d.drawing];
    std::vector<uint8_t>& shown = d.frames[1 - d.drawing];
    if (!d.shownValid || std::memcmp(drawn.data(), shown.data(), drawn.size()) != 0) {
        if (!Upload(d, drawn.data())) return 0;  // the next frame tries again
        ++d.stats.uploads;
        d.drawing = 1 - d.drawing;
        d.shownValid = true;
        d.presentNeeded = true;
    }
    if (!d.presentNeeded) {
        ++d.stats.unchanged;
        return 1;
    }
    Present(d);
    d.presentNeeded = false;
    ++d.stats.presents;
    return 1;
}

}  // namespace bonko
