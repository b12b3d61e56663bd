// Controls of the SDL2 desktop backend for its front end, tests and benchmarks: counting what the
// display did, forgetting every window, restarting the audio device and running the mixer without
// one.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace bonko::sdl {

// --- display and windows -------------------------------------------------------------------
struct DisplayStats {
    uint64_t frames = 0;     // EndDraw calls that ended a frame
    uint64_t uploads = 0;    // frames whose pixels went to the texture (or the window surface)
    uint64_t presents = 0;   // frames shown on the window
    uint64_t unchanged = 0;  // frames identical to the last one shown, neither uploaded nor shown
};
DisplayStats Stats();

// Forgets every window, message and timer (destroying their SDL windows) and closes the display.
void ResetWindows();

// --- audio ---------------------------------------------------------------------------------
// Closes the audio device and forgets every stream; the next wave-out call opens the device
// again, reading SDL's environment (SDL_AUDIODRIVER, SDL_DISKAUDIOFILE, ...) anew. At exit the
// desktop window calls it after the game's ShutDownAudio (audio/shutdown.h) and before it quits
// SDL.
void CloseAudio();

// Runs the mixer with no device at `rate` (stereo 16-bit); MixAudio pulls it. False while a
// device is open.
bool StartAudioWithoutDevice(uint32_t rate);
void MixAudio(int16_t* stereo, uint32_t frames);

// The output rate the device granted (0 when none is open), and the frames mixed so far.
uint32_t OutputRate();
uint64_t MixedFrames();

}  // namespace bonko::sdl
