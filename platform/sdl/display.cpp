// The game display over SDL2: the frame buffer is system memory with the pitch of an RGB565
// streaming texture; a frame that differs from the last one shown is uploaded into the texture and
// presented with whole-number scaling between black bars, an unchanged one costs a comparison.
//
// Where only a software renderer is there (SDL's own, or OpenGL on llvmpipe, softpipe or swrast),
// the renderer would scale the whole frame on the processor at every present. There the frame goes
// through the window's surface instead: only the rows that changed since the frame before are
// scaled, here, and only their rectangles of the window are updated. BONKO_PRESENT=texture or
// =surface chooses a path whatever the renderer; set at all, it has the choice said on stderr.
//
// With the fit scale the picture has any size of the screen's shape, drawn crisp: on the texture
// path the frame is scaled by the whole multiple above, nearest-neighbour, into a target texture,
// which is scaled down smoothly; on the surface path each pixel is a sharp-bilinear blend (a screen
// pixel's square, softened over one window pixel at its edges), which looks the same.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/video.h"
#include "platform/window_placement.h"

namespace bonko {
namespace {

constexpr uint32_t kDefaultRefreshHz = 60;

// Bands of changed rows this close are scaled as one: fewer, larger window updates.
constexpr int kBandGapRows = 4;

struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* upscaled = nullptr;  // fit: the frame at a whole multiple, to be scaled down
    int upscaledScale = 0;
    bool surfacePath = false;  // presenting through the window's surface, without a renderer
    // The surface path: RGB565 to the surface's pixels, for the format it was made for; the size
    // of the surface last painted whole; one scaled line.
    std::vector<uint32_t> colours;
    uint32_t coloursFormat = 0;
    int surfaceW = 0, surfaceH = 0;
    std::vector<uint32_t> line;
    std::vector<SDL_Rect> rects;
    // Fit on the surface path: for each window column and row of the picture, the screen column or
    // row it starts from and the weight (0..256) of the next one; for the picture size below.
    struct Tap {
        int16_t from = 0;
        int16_t weight = 0;
    };
    std::vector<Tap> columns, rows;
    int tapsW = 0, tapsH = 0;
    bool blends = false;  // the surface has 8-bit channels, which blend byte by byte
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

// The picture's place in an output of w x h pixels, for the scale the window was opened with.
sdl::Letterbox BoxFor(int w, int h) {
    return platform::GetWindowPlacement().fit ? sdl::Letterbox::FitAnySize(w, h) : sdl::Letterbox::Fit(w, h);
}

void DropUpscaled(SdlDisplay& d) {
    if (d.upscaled) SDL_DestroyTexture(d.upscaled);
    d.upscaled = nullptr;
    d.upscaledScale = 0;
}

bool IsOpen(const SdlDisplay& d) {
    return d.surfacePath ? d.window != nullptr : d.renderer && d.texture;
}

void Close(SdlDisplay& d) {
    DropUpscaled(d);
    if (d.texture) SDL_DestroyTexture(d.texture);
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    d.texture = nullptr;
    d.renderer = nullptr;
    d.window = nullptr;
    d.surfacePath = false;
    d.surfaceW = d.surfaceH = 0;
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
    const sdl::Letterbox box = BoxFor(w, h);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
    const SDL_Rect target{box.x, box.y, box.width(), box.height()};
    SDL_Texture* shown = d.texture;
    if (!box.whole() && SDL_RenderTargetSupported(d.renderer)) {
        if (d.upscaledScale != box.scale) {
            DropUpscaled(d);
            d.upscaled = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           sdl::kScreenWidth * box.scale, sdl::kScreenHeight * box.scale);
            if (d.upscaled) {
                SDL_SetTextureScaleMode(d.upscaled, SDL_ScaleModeLinear);
                d.upscaledScale = box.scale;
            }
        }
        // Whatever fails here leaves the plain nearest-neighbour picture, never none.
        if (d.upscaled && SDL_SetRenderTarget(d.renderer, d.upscaled) == 0) {
            const bool drawn = SDL_RenderCopy(d.renderer, d.texture, nullptr, nullptr) == 0;
            SDL_SetRenderTarget(d.renderer, nullptr);
            if (drawn) shown = d.upscaled;
        }
    }
    SDL_RenderCopy(d.renderer, shown, nullptr, &target);
    SDL_RenderPresent(d.renderer);
}

// --- the surface path ---------------------------------------------------------------------

// True when `renderer` draws on the processor: SDL's software renderer, or OpenGL whose driver is
// one of Mesa's software rasterisers. `name` gets what was found.
bool DrawsInSoftware(SDL_Renderer* renderer, std::string& name) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    name = info.name ? info.name : "";
    if ((info.flags & SDL_RENDERER_SOFTWARE) || name == "software") return true;
    if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
    // The renderer's context is current once it is made; glGetString is all it takes to ask.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr;
    if (!gl) return false;
    const std::string driver = reinterpret_cast<const char*>(gl);
    name += " (" + driver + ")";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
        if (driver.find(soft) != std::string::npos) return true;
    return false;
}

// The window's surface, when it has 32-bit pixels (the others keep the renderer).
SDL_Surface* WindowSurface(SdlDisplay& d) {
    SDL_Surface* surface = SDL_GetWindowSurface(d.window);
    if (!surface || surface->format->BytesPerPixel != 4) return nullptr;
    if (d.coloursFormat != surface->format->format || d.colours.empty()) {
        d.colours.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v) {
            // Each channel's top bits repeated into the low ones: 31 and 63 become 255.
            const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            d.colours[v] = SDL_MapRGB(surface->format, Uint8(r << 3 | r >> 2), Uint8(g << 2 | g >> 4),
                                      Uint8(b << 3 | b >> 2));
        }
        d.coloursFormat = surface->format->format;
        const SDL_PixelFormat* f = surface->format;
        d.blends = f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
        d.tapsW = d.tapsH = 0;
    }
    return surface;
}

// Scales rows [y0, y1) and columns [x0, x1) of `frame` by the box's whole number into `surface`,
// clipped to it; adds the window rectangle it covered to d.rects.
void ScaleBand(SdlDisplay& d, SDL_Surface* surface, const sdl::Letterbox& box, const uint8_t* frame, int x0,
               int x1, int y0, int y1) {
    const int s = box.scale;
    const int left = std::max(0, box.x + x0 * s), right = std::min(surface->w, box.x + x1 * s);
    const int top = std::max(0, box.y + y0 * s), bottom = std::min(surface->h, box.y + y1 * s);
    if (left >= right || top >= bottom) return;
    d.line.resize(size_t(right - left));
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = y0; y < y1; ++y) {
        const int outTop = std::max(top, box.y + y * s), outBottom = std::min(bottom, box.y + (y + 1) * s);
        if (outTop >= outBottom) continue;
        const auto* in = reinterpret_cast<const uint16_t*>(frame + size_t(y) * d.pitch);
        uint32_t* out = d.line.data();
        int sx = (left - box.x) / s, repeat = (left - box.x) % s;
        uint32_t colour = d.colours[in[sx]];
        for (int px = left; px < right; ++px) {
            *out++ = colour;
            if (++repeat == s && px + 1 < right) {
                repeat = 0;
                colour = d.colours[in[++sx]];
            }
        }
        for (int oy = outTop; oy < outBottom; ++oy)
            std::memcpy(pixels + size_t(oy) * surface->pitch + size_t(left) * 4, d.line.data(),
                        d.line.size() * 4);
    }
    d.rects.push_back({left, top, right - left, bottom - top});
}

// The taps of one axis: `size` window pixels of the picture over `screen` screen pixels. The
// blend of two screen pixels spans the one window pixel that straddles their edge; without 8-bit
// channels to blend, each window pixel takes the nearer screen pixel.
void MakeTaps(std::vector<SdlDisplay::Tap>& taps, int size, int screen, bool blends) {
    taps.resize(size_t(size));
    const double perScreen = double(size) / screen;
    for (int i = 0; i < size; ++i) {
        const double u = (i + 0.5) / perScreen - 0.5;  // in screen pixels, at the pixel's centre
        double from = std::floor(u);
        const double t = std::clamp((u - from - 0.5) * perScreen + 0.5, 0.0, 1.0);
        int weight = int(std::lround(t * 256));
        if (!blends) weight = weight >= 128 ? 256 : 0;
        if (from < 0) from = 0, weight = 0;
        if (from >= screen - 1) from = screen - 1, weight = 0;
        taps[size_t(i)] = {int16_t(from), int16_t(weight)};
    }
}

// a + (b - a) * weight / 256, channel by channel, for 32-bit pixels of 8-bit channels.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0) return a;
    if (weight == 256) return b;
    const uint32_t keep = 256 - weight;
    const uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const uint32_t odd = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return even | odd;
}

// Fit on the surface: redraws the window pixels that screen columns [x0, x1) and rows [y0, y1)
// reach, clipped to the surface; adds their rectangle to d.rects.
void SmoothBand(SdlDisplay& d, SDL_Surface* surface, const sdl::Letterbox& box, const uint8_t* frame, int x0,
                int x1, int y0, int y1) {
    if (d.tapsW != box.w || d.tapsH != box.h) {
        MakeTaps(d.columns, box.w, sdl::kScreenWidth, d.blends);
        MakeTaps(d.rows, box.h, sdl::kScreenHeight, d.blends);
        d.tapsW = box.w;
        d.tapsH = box.h;
    }
    // A window pixel blends its screen pixel with the next: one more on each side is reached.
    const auto first = [](int screenPixel, int size, int screen) {
        return int(std::floor(double(std::max(screenPixel - 1, 0)) * size / screen));
    };
    const auto last = [](int screenEnd, int size, int screen) {
        return std::min(size, int(std::ceil(double(std::min(screenEnd + 1, screen)) * size / screen)));
    };
    const int left = std::max(0, box.x + first(x0, box.w, sdl::kScreenWidth)),
              right = std::min(surface->w, box.x + last(x1, box.w, sdl::kScreenWidth));
    const int top = std::max(0, box.y + first(y0, box.h, sdl::kScreenHeight)),
              bottom = std::min(surface->h, box.y + last(y1, box.h, sdl::kScreenHeight));
    if (left >= right || top >= bottom) return;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int oy = top; oy < bottom; ++oy) {
        const SdlDisplay::Tap row = d.rows[size_t(oy - box.y)];
        const auto* upper = reinterpret_cast<const uint16_t*>(frame + size_t(row.from) * d.pitch);
        const auto* lower = reinterpret_cast<const uint16_t*>(
            frame + size_t(std::min(row.from + 1, sdl::kScreenHeight - 1)) * d.pitch);
        auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(oy) * surface->pitch) + left;
        for (int ox = left; ox < right; ++ox) {
            const SdlDisplay::Tap col = d.columns[size_t(ox - box.x)];
            const int next = std::min(col.from + 1, sdl::kScreenWidth - 1);
            const uint32_t a =
                Blend(d.colours[upper[col.from]], d.colours[upper[next]], uint32_t(col.weight));
            *out++ =
                row.weight == 0
                    ? a
                    : Blend(a,
                            Blend(d.colours[lower[col.from]], d.colours[lower[next]], uint32_t(col.weight)),
                            uint32_t(row.weight));
        }
    }
    d.rects.push_back({left, top, right - left, bottom - top});
}

// The first and one past the last pixel where rows `a` and `b` differ; {0, 0} when they do not.
std::pair<int, int> ChangedSpan(const uint8_t* a, const uint8_t* b) {
    if (std::memcmp(a, b, sdl::kScreenWidth * 2) == 0) return {0, 0};
    const auto* p = reinterpret_cast<const uint16_t*>(a);
    const auto* q = reinterpret_cast<const uint16_t*>(b);
    int first = 0, last = sdl::kScreenWidth;
    while (p[first] == q[first])
        ++first;
    while (p[last - 1] == q[last - 1])
        --last;
    return {first, last};
}

// Shows `frame`: whole, bars included, when `shown` is null or the surface is new; otherwise only
// the bands of rows where it differs from `shown`. False when the window has no usable surface.
bool PresentOnSurface(SdlDisplay& d, const uint8_t* frame, const uint8_t* shown) {
    SDL_Surface* surface = WindowSurface(d);
    if (!surface) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const sdl::Letterbox box = BoxFor(surface->w, surface->h);
    const auto scaleBand = box.whole() ? ScaleBand : SmoothBand;
    d.rects.clear();
    const bool whole = !shown || surface->w != d.surfaceW || surface->h != d.surfaceH;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        scaleBand(d, surface, box, frame, 0, sdl::kScreenWidth, 0, sdl::kScreenHeight);
    } else {
        int bandTop = -1, bandEnd = 0, left = sdl::kScreenWidth, right = 0;
        for (int y = 0; y <= sdl::kScreenHeight; ++y) {
            const auto span = y < sdl::kScreenHeight
                                  ? ChangedSpan(frame + size_t(y) * d.pitch, shown + size_t(y) * d.pitch)
                                  : std::pair<int, int>{0, 0};
            const bool changed = span.second > span.first;
            if (bandTop >= 0 && (y == sdl::kScreenHeight || (changed && y - bandEnd > kBandGapRows))) {
                scaleBand(d, surface, box, frame, left, right, bandTop, bandEnd);
                bandTop = -1;
                left = sdl::kScreenWidth;
                right = 0;
            }
            if (!changed) continue;
            if (bandTop < 0) bandTop = y;
            bandEnd = y + 1;
            left = std::min(left, span.first);
            right = std::max(right, span.second);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    d.surfaceW = surface->w;
    d.surfaceH = surface->h;
    if (whole) return SDL_UpdateWindowSurface(d.window) == 0;
    return d.rects.empty() ||
           SDL_UpdateWindowSurfaceRects(d.window, d.rects.data(), int(d.rects.size())) == 0;
}

// Chooses the path for a window that has its renderer: the surface where the renderer draws in
// software (or where asked), the texture otherwise. False when neither can be had.
bool ChoosePath(SdlDisplay& d) {
    const char* asked = SDL_getenv("BONKO_PRESENT");
    const std::string wanted = asked ? asked : "";
    std::string renderer = "none";
    const bool soft = d.renderer && DrawsInSoftware(d.renderer, renderer);
    const bool surface = wanted == "surface" || (wanted != "texture" && (soft || !d.renderer));
    if (surface) {
        if (d.renderer) SDL_DestroyRenderer(d.renderer);
        d.renderer = nullptr;
        d.surfacePath = true;
        d.pitch = sdl::kScreenWidth * 2;  // the frames are ours alone
        if (WindowSurface(d)) {
            if (asked)
                std::fprintf(stderr, "BONKO: presenting through the window surface (renderer %s)\n",
                             renderer.c_str());
            return true;
        }
        // A surface of another depth: the renderer after all, whatever it costs.
        d.surfacePath = false;
        d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, 0);
    }
    if (!d.renderer || !CreateTexture(d)) return false;
    if (asked) std::fprintf(stderr, "BONKO: presenting through a texture (renderer %s)\n", renderer.c_str());
    return true;
}

}  // namespace

void sdl::DisplayNeedsPresent() {
    State().presentNeeded = true;
}

void sdl::DisplayLostTextures() {
    auto& d = State();
    if (!d.renderer || d.surfacePath) return;
    DropUpscaled(d);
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
    if (!(d.window == window && !d.surfacePath && d.renderer &&
          SDL_GetRendererOutputSize(d.renderer, &pw, &ph) == 0))
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
    if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) {
        ww = wh = 1;
        pw = ph = 1;
    }
    *toPixelsX = double(pw) / ww;
    *toPixelsY = double(ph) / wh;
    return BoxFor(pw, ph);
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
    // The window's surface, where it is used, is SDL's own shared memory with the X server, not
    // a texture a renderer of its own would have to scale again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* asked = SDL_getenv("BONKO_PRESENT");
    if (!(asked && SDL_strcmp(asked, "surface") == 0)) {
        d.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!d.renderer) d.renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
        if (!d.renderer) d.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!ChoosePath(d)) {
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
    // Off the screen first: what the shutdown still does (the music draining) takes a while.
    if (State().window) SDL_HideWindow(State().window);
    Close(State());
    return true;
}

platform::DisplayProperties platform::GetDisplayProperties() {
    return {uint32_t(sdl::kScreenWidth), uint32_t(sdl::kScreenHeight), 2, State().pitch, 16, kDisplayRgb565};
}

bool platform::SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) {
    return IsOpen(State());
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
    if (IsOpen(d)) SDL_DisableScreenSaver();
    return true;
}

uint8_t* platform::BeginDraw() {
    auto& d = State();
    if (!IsOpen(d) || d.suspended || d.locked) return nullptr;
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
    if (d.surfacePath) {
        const bool changed = !d.shownValid || std::memcmp(drawn.data(), shown.data(), drawn.size()) != 0;
        if (!changed && !d.presentNeeded) {
            ++d.stats.unchanged;
            return 1;
        }
        const bool whole = d.presentNeeded || !d.shownValid;
        if (!PresentOnSurface(d, drawn.data(), whole ? nullptr : shown.data())) return 0;
        if (changed) {
            ++d.stats.uploads;
            d.drawing = 1 - d.drawing;
            d.shownValid = true;
        }
        d.presentNeeded = false;
        ++d.stats.presents;
        return 1;
    }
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
