// Controls of the SDL2 audio backend for tests and benchmarks: restarting the device, and
// running the mixer without one.
#pragma once

#include <cstdint>

namespace bonko::sdl {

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
