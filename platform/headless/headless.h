// Controls of the headless backend: the test's side of the virtual clock, the memory display
// and the recorded message boxes. Only tests and the simulator include this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace bonko::headless {

// --- virtual clock -------------------------------------------------------------------------
void SetTicks(uint32_t ticks);
// Moves the clock forward; wrapping past 2^32 behaves as the real counter does.
void AdvanceTicks(uint32_t ms);
// Called with every advance of the clock (also by platform::Sleep) before the new time is
// visible, so that other virtual devices (the audio output) can follow it. One listener per
// `id`; an empty function removes it.
void SetClockListener(int id, std::function<void(uint32_t ms)> listener);

// --- message boxes --------------------------------------------------------------------------
struct MessageBoxRecord {
    std::string text;
    std::string caption;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();
// Message boxes are also written to stderr; tests that expect many can silence that.
void SetMessageBoxEcho(bool echo);

// --- memory display -------------------------------------------------------------------------
// Replaces the display with a zeroed memory frame buffer of these properties. Either pitch may be
// negative: the buffer is laid out so that every pixel of the width x height image lies inside it.
void ConfigureDisplay(const platform::DisplayProperties& properties);
// 240 x 320, x pitch 2, y pitch 480, 16 bits, 5-6-5: the common upright portrait display.
platform::DisplayProperties DefaultDisplay();

struct DisplayCounters {
    int opens = 0, closes = 0, inputOpens = 0, inputCloses = 0, suspends = 0, resumes = 0;
    int beginDraws = 0, endDraws = 0;
    bool displayOpen = false, inputOpen = false, suspended = false;
};
const DisplayCounters& Counters();

// Failure injection for the start-up and per-frame paths.
void FailOpenDisplay(bool fail);
void FailSetViewport(bool fail);
void FailOpenInput(bool fail);
void FailBeginDraw(bool fail);

// The frame buffer as it is now, and a copy of it taken at every EndDraw (oldest first).
const std::vector<uint8_t>& FrameBuffer();
const std::vector<std::vector<uint8_t>>& PresentedFrames();
void ClearPresentedFrames();
// Keeps only the newest `limit` frames (0, the default, keeps all) for long scripted runs.
void SetFrameHistoryLimit(size_t limit);
// Reads pixel (x, y) of the portrait image out of a frame buffer copy, through the pitches;
// `bytes` is 2 for 16-bit formats and 3 for 24-bit ones (the value is little-endian).
uint32_t PixelOf(const std::vector<uint8_t>& frame, int x, int y, int bytes);
// Byte offset of pixel (0, 0) inside the frame buffer copies.
size_t FrameOrigin();

// Puts every headless device back into its initial state (clock 0, default display, no records).
void Reset();

}  // namespace bonko::headless
