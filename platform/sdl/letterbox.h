// Where the screen sits in the window: a whole-number scale, or for fit any size with the screen's
// shape kept, centred between black bars; and the way back from a window point to a screen point
// through the same placement.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen.h"
#include "platform/window_placement.h"

namespace bonko::sdl {

using platform::kScreenHeight;
using platform::kScreenWidth;

struct ScreenPoint {
    int16_t x = 0;
    int16_t y = 0;
};

struct Letterbox {
    // The whole multiple of the picture; for a picture of another size, the whole multiple above
    // it, from which it is scaled down.
    int scale = 1;
    int x = 0;  // top-left corner of the picture, in output pixels; negative when it is cropped
    int y = 0;
    int w = kScreenWidth, h = kScreenHeight;  // the picture's size in output pixels

    // The largest whole scale that fits `outputWidth` x `outputHeight` pixels, at least 1.
    static Letterbox Fit(int outputWidth, int outputHeight);
    // The largest picture of the screen's shape that fits, whatever its size (at least a pixel).
    static Letterbox FitAnySize(int outputWidth, int outputHeight);

    int width() const { return w; }
    int height() const { return h; }
    // The picture is a whole multiple of the screen: every screen pixel a square of pixels.
    bool whole() const { return w == kScreenWidth * scale && h == kScreenHeight * scale; }

    // The screen point under output pixel (px, py); none on the bars.
    std::optional<ScreenPoint> ToScreen(double px, double py) const;
    // Like ToScreen, but a point on the bars goes to the nearest screen edge.
    ScreenPoint ToScreenClamped(double px, double py) const;
};

// The scale at which the window first opens: the largest whole multiple of the screen whose window,
// with `decorationHeight` pixels of frame added, fits the usable desktop; at least 1.
int OpeningScale(int usableWidth, int usableHeight, int decorationHeight);

// The usable area of a display, in the desktop's points.
struct DisplayArea {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where and how large the main window opens.
struct Opening {
    bool centred = true;  // on the first display; else at (x, y)
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// The frame the window manager adds is not known before the window is mapped; this much covers a
// title bar and borders of the usual themes.
inline constexpr int kDecorationGuess = 48;

// The opening of a `screenWidth` x `screenHeight` window for `placement` on `displays` (the first
// one first): a remembered size when it still fits the display it was on, else the fit size or
// the whole multiple asked for (by default the largest that fits); a remembered place when it is
// still on a display, else centred.
Opening OpeningFor(const platform::WindowPlacement& placement, int screenWidth, int screenHeight,
                   const std::vector<DisplayArea>& displays);

}  // namespace bonko::sdl
