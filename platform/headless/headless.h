// Controls of the headless backend: the test's side of the virtual clock, the memory display,
// the recorded message boxes, the virtual audio and the scripted window. Only tests and the
// simulator include this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/wave_out.h"
#include "platform/window.h"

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
// Replaces the display with a zeroed memory frame buffer of these properties. The frame holds
// exactly the bytes of the width x height portrait image the pitches address (either pitch may be
// negative), between two guard bands that EndDraw checks: a write outside the display shows as a
// guard violation. Sides beyond 65536 abort with a message.
void ConfigureDisplay(const platform::DisplayProperties& properties);
// The screen's size (platform/screen.h), x pitch 2, y pitch one row (480), 16 bits, 5-6-5: the
// common upright portrait display.
platform::DisplayProperties DefaultDisplay();
// Back to DefaultDisplay() with no records, counters or failures (part of Reset).
void ResetDisplay();
// The default key list: a keyboard's (true, platform::KeyboardKeys(), what the desktop and the
// browser report, so that their recordings mean the same keys) or the handheld's cursor keys and
// four application buttons 0xC1 .. 0xC4 (false, after Reset).
void UseKeyboardKeys(bool keyboard);

struct DisplayCounters {
    int opens = 0, closes = 0, inputOpens = 0, inputCloses = 0, suspends = 0, resumes = 0;
    int beginDraws = 0, endDraws = 0;
    // Frames after which a guard band had changed: something wrote outside the frame buffer
    // while it was locked. The bands are restored each time, so every such frame counts once.
    int guardViolations = 0;
    bool displayOpen = false, inputOpen = false, suspended = false;
};
const DisplayCounters& Counters();

// Failure injection for the start-up and per-frame paths.
void FailOpenDisplay(bool fail);
void FailSetViewport(bool fail);
void FailOpenInput(bool fail);
void FailBeginDraw(bool fail);

// A copy of the frame buffer as it is now (guard bands left out), and one taken at every EndDraw
// (oldest first).
const std::vector<uint8_t>& FrameBuffer();
const std::vector<std::vector<uint8_t>>& PresentedFrames();
void ClearPresentedFrames();
// Keeps only the newest `limit` frames (0, the default, keeps all) for long scripted runs.
void SetFrameHistoryLimit(size_t limit);
// While false, EndDraw neither checks the guard bands nor keeps a copy: a benchmark of the frame
// then times the presenter, not the memory display's bookkeeping. True after Reset.
void SetRecordFrames(bool record);
// Reads pixel (x, y) of the portrait image out of a frame buffer copy, through the pitches;
// `bytes` is 2 for 16-bit formats and 3 for 24-bit ones (the value is little-endian). Aborts for a
// pixel outside the copy.
uint32_t PixelOf(const std::vector<uint8_t>& frame, int x, int y, int bytes);
// Byte offset of pixel (0, 0) inside the frame buffer copies.
size_t FrameOrigin();

// --- audio output ---------------------------------------------------------------------------
// A virtual stereo 16-bit output that plays only when pulled: by RenderAudio, or by the clock
// (while tied, every advance of the virtual clock, sleeps included, plays as many ms). Blocks of
// several streams finish in a fixed order, and completion routines run on the rendering thread.
// Rendering never runs ahead of a thread fed through a stream's event: before each stretch it
// waits (in real time, up to the settle timeout) until that thread waits on the event again.
struct AudioConfig {
    uint32_t devices = 1;  // 0: no output device at all
    uint32_t rate = 44100;
};
void ConfigureAudio(const AudioConfig& config);
void RenderAudio(uint32_t ms);
void RenderAudioFrames(uint32_t frames);
void TieAudioToClock(bool tied);  // tied after Reset
uint64_t RenderedAudioFrames();
// Keeps the mixed output (left, right, ...) from now on; off after Reset.
void SetAudioCapture(bool capture);
std::vector<int16_t> CapturedAudio();
void ClearCapturedAudio();
void SetAudioSettleTimeout(uint32_t ms);  // 0 turns settling off; 2000 after Reset

// What happened to which block, in order.
enum class AudioEventKind { Open, Write, Done, Close };
struct AudioEvent {
    AudioEventKind kind;
    int stream;                          // streams are numbered from 1 in order of opening
    const platform::WaveHeader* header;  // null for Open and Close
};
std::vector<AudioEvent> AudioLog();
void ClearAudioLog();
size_t OpenAudioStreams();

// Failure injection: the next `count` opens fail; every write is refused while set.
void FailAudioOpens(int count);
void FailAudioWrites(bool fail);
// Closes every stream and restores the defaults above (part of Reset).
void ResetAudio();

// --- threads --------------------------------------------------------------------------------
// While set, StartThread makes no thread.
void FailThreadStart(bool fail);

// --- window ---------------------------------------------------------------------------------
// The window follows the queue rules of platform/window.h at the virtual clock. A GetMessage that
// finds nothing due asks the driver (below); without one it moves the clock to the next timer, and
// with no timer either it ends the loop: nothing could ever come.
//
// The driver is how a script runs the real message loop. GetMessage calls it
//   - with Paint when a paint is the next message and the driver has not yet let it through;
//   - with Idle when nothing at all is due (at most once per GetMessage).
// Inside the call the driver may move the clock (AdvanceTicks, which also plays the virtual
// audio), post input (stylus messages with PackPoint, key messages with kKeyCtrlDown), invalidate
// the window (as an exposure would) or ask the program to end (post kCommandExit, or kMsgClose).
// It must not retrieve or dispatch messages itself. Its answer:
//   - Deliver: done; what it posted comes first, in order, then any timer that became due, then
//     the next paint, which it is not asked about again. Returning with nothing due lets the
//     clock jump to the next timer (or ends the loop when there is none);
//   - Stop: the script is over; the driver is removed and GetMessage ends the loop at once with
//     kLoopStoppedExitCode, without the destroy handling.
// A script maps onto it so: "frame MS" is AdvanceTicks(MS), InvalidateWindow, Deliver (the
// invalidation gets a paint also before the start timer has fired); "run MS STEP" is "frame STEP",
// one per call, until MS have passed; "tap X Y" posts stylus down and up and goes straight on to
// the next command, so that both reach the next frame's update; "quit" posts kCommandExit and
// answers Deliver, and the loop ends with the program's own exit code.
enum class DriverReason { Paint, Idle };
enum class DriverAction { Deliver, Stop };
using WindowDriver = std::function<DriverAction(DriverReason why)>;
void SetWindowDriver(WindowDriver driver);  // an empty function removes it

// The exit code a loop ended by Stop, or by running out of anything to deliver, reports.
inline constexpr int kLoopStoppedExitCode = 125;

// Dispatches what is due now, at most `limit` messages, without the driver, without moving the
// clock and without the shell's accelerators; stops before the quit message, which stays queued.
// Returns how many were dispatched.
size_t DispatchPending(size_t limit);

// While set, RaiseExistingInstance answers that another instance runs (and counts the request);
// `elsewhere`: on another display, so that OtherInstanceElsewhere answers true.
void SetOtherInstanceRunning(bool running, bool elsewhere = false);
int RaiseRequests();
// While set, CreateMainWindow makes no window.
void FailWindowCreation(bool fail);
// The show state last given to the window; -1 when it does not exist.
int ShowStateOf(platform::WindowHandle window);
// Forgets the window, its messages and timers, the driver and the settings above (part of Reset).
void ResetWindows();

// Puts every headless device back into its initial state (clock 0, default display, no records).
// What lives above the platform (presenter, frame pump, directories, sound bank) is not touched.
void Reset();

}  // namespace bonko::headless
