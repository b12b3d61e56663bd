// The frame pump: each paint runs one frame (measure, update, present) and, once the start timer
// has fired, asks for the next paint at once. There is no fixed frame rate. A paused pump presents
// the last frame dimmed and updates nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace bonko {

class Application;

inline constexpr uint32_t kStartTimerId = 1;
inline constexpr uint32_t kStartTimerMs = 50;  // delays only the start of the continuous loop

struct FramePump {
    uint32_t lastFrameTick = 0;
    bool frameLoopRunning = false;
    bool paused = false;
    bool pauseHeld = false;  // a pause key or Start is down
    // The first frame after a resume counts no time: a replay delivers the resume with that frame,
    // not somewhere between two, so the time from the resume to it could not be replayed.
    bool resumed = false;
    // The back buffer as render left it, while something is drawn over it for one present.
    std::vector<uint8_t> underOverlay;

    // The main window was created: frames are timed from now.
    void Start(uint32_t nowTick) {
        lastFrameTick = nowTick;
        frameLoopRunning = false;
        paused = false;
        pauseHeld = false;
        resumed = false;
    }
    // The one-shot start timer fired (the window layer stops it and invalidates the window).
    void OnStartTimer() { frameLoopRunning = true; }
    // One paint: update `app` with the time since the previous frame, then present through the
    // current presenter. Returns true when the caller must request the next paint. Nothing runs
    // while there is no application object.
    bool OnPaint(Application* app);
    // P, Pause or a pad's Start: pauses or resumes. The frames are timed afresh from the first
    // frame after the resume, so that no paused time is owed.
    void TogglePause(Application* app);
};

}  // namespace bonko
