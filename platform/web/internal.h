// What the browser backend's parts share: the page's JavaScript functions (library.js) and the
// hooks between the clock, the window loop and the audio output.
#pragma once

#include <cstdint>

extern "C" {
// Milliseconds of the wall clock at load plus the page's monotonic clock since.
double bonko_web_now();
// Hands the page back to the browser until the next animation frame (`frame` 1), or for at most
// `timeoutMs` (none when negative), or until input arrives. 1 when an animation frame woke it.
int bonko_web_wait(int frame, int timeoutMs);
// 1 (and forgets it) when an animation frame has come since the last paint.
int bonko_web_take_frame();
// Puts `rows` rows from `top` of the width x height RGBA pixels into the canvas.
void bonko_web_present(const uint8_t* rgba, int width, int height, int top, int rows);
// The page's dialog; returns once it is dismissed.
void bonko_web_message_box(const char* text, const char* caption);
// 1 when the game already runs in another tab of this browser.
int bonko_web_other_instance();
// 1 while the page is hidden (another tab in front, the browser minimised, the phone locked).
int bonko_web_page_hidden();
// The sample rate the page's Web Audio output has, or most likely will have; 0 when it has none.
int bonko_web_audio_rate();
// Whether a stream has something to play: the page lets its output sleep while none has.
void bonko_web_audio_playing(int playing);
// Writes the file through to the page's store; 1 once its transaction has completed (while the
// page closes: once it has been issued), 0 when the file is not kept.
int bonko_web_persist(const char* path);
void bonko_web_ended(int code);
// Whether the page should keep the screen awake (a day runs).
void bonko_web_keep_awake(int on);
// The main window's new title (a replay's speed, pause and end).
void bonko_web_title(const char* title);
}

namespace bonko::web {

// Tells the page whether the output has anything to play (looked at once per paint).
void TellAudioPlaying();
// Plays `ms` of the queued audio into nothing, so that whatever waits for blocks to finish goes on.
void PlayAudioSilently(uint32_t ms);
// True while the display is suspended: frames then come from a timer, not per animation frame.
bool DisplaySuspended();
// True while the frames show nothing new: they then come from a timer, so that the browser makes
// no frames of its own for a picture that stands still.
bool DisplayIdle();

}  // namespace bonko::web
