// The desktop benchmark's peer: the least an SDL2 game of this kind pays for showing itself. A
// window at the game's opening scale, an RGB565 streaming texture of 240 x 320 that changes every
// frame, uploaded, scaled by a whole number between black bars and presented, at the game's pace
// (the display's refresh period, waited for where vsync does not). Runs until it is signalled.
#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <cstdio>

#include "platform/sdl/letterbox.h"

namespace {

volatile std::sig_atomic_t stop = 0;

void OnSignal(int) {
    stop = 1;
}

}  // namespace

int main() {
    using bonko::sdl::kScreenHeight;
    using bonko::sdl::kScreenWidth;
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "present_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = bonko::sdl::OpeningScale(usable.w, usable.h, 48);
    SDL_Window* window =
        SDL_CreateWindow("present_peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                         kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Texture* texture = renderer
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                   SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight)
                               : nullptr;
    if (!texture) {
        std::fprintf(stderr, "present_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_DisplayMode mode{};
    const int hz =
        SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    const Uint32 interval = Uint32(1000 / hz);
    Uint32 nextFrame = SDL_GetTicks();
    for (uint16_t frame = 0; !stop; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const Uint32 now = SDL_GetTicks();
        if (int32_t(nextFrame - now) > 0) {
            SDL_WaitEventTimeout(nullptr, int(nextFrame - now));
            continue;
        }
        nextFrame = now + interval;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) break;
        for (int y = 0; y < kScreenHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < kScreenWidth; ++x)
                row[x] = uint16_t(x * 31 + y * 7 + frame);
        }
        SDL_UnlockTexture(texture);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const bonko::sdl::Letterbox box = bonko::sdl::Letterbox::Fit(w, h);
        const SDL_Rect target{box.x, box.y, box.width(), box.height()};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
