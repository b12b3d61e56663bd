// How the desktop's main window opens and how it was last: its scale, size, place and full
// screen. The front end sets it before the window is made and reads it back at the end to keep it
// for the next run; a backend without such a window keeps what it was given.
#pragma once

namespace bonko::platform {

struct WindowPlacement {
    // Whole multiples (the default): the picture at the largest whole multiple of the screen that
    // fits the window, and the window opening at `scale` times the screen (0: the largest
    // multiple that fits the desktop). Fit: the picture as large as the window allows with the
    // screen's shape kept, drawn crisp.
    bool fit = false;
    int scale = 0;
    bool fullScreen = false;
    // The window's size in points when not in full screen; 0: from the scale.
    int width = 0, height = 0;
    // Where its top left corner was, when `placed`; otherwise the window opens centred.
    bool placed = false;
    int x = 0, y = 0;
    // Set by a backend once it has made a main window with it: only then is there a state to keep.
    bool made = false;

    bool operator==(const WindowPlacement&) const = default;
};

// The largest `scale` a placement may ask for; larger ones open at the largest that fits.
inline constexpr int kMaxWindowScale = 16;

// Before the main window is made: how it is to open.
void SetWindowPlacement(const WindowPlacement& placement);
// How the main window is now, or was when it went (what was set before one was made).
WindowPlacement GetWindowPlacement();

}  // namespace bonko::platform
