// Where the screen sits in the window: a whole-number scale, centred between black bars,
// and the way back from a window point to a screen point through the same placement.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen.h"

namespace bonko::sdl {

using platform::kScreenHeight;
using platform::kScreenWidth;

struct ScreenPoint {
    int16_t x = 0;
    int16_t y = 0;
};

struct Letterbox {
    int scale = 1;
    int x = 0;  // top-left corner of the picture, in output pixels; negative when it is cropped
    int y = 0;

    // The largest whole scale that fits `outputWidth` x `outputHeight` pixels, at least 1.
    static Letterbox Fit(int outputWidth, int outputHeight);

    int width() const { return kScreenWidth * scale; }
    int height() const { return kScreenHeight * scale; }

    // The screen point under output pixel (px, py); none on the bars.
    std::optional<ScreenPoint> ToScreen(double px, double py) const;
    // Like ToScreen, but a point on the bars goes to the nearest screen edge.
    ScreenPoint ToScreenClamped(double px, double py) const;
};

// The scale at which the window first opens: the largest whole multiple of the screen whose window,
// with `decorationHeight` pixels of frame added, fits the usable desktop; at least 1.
int OpeningScale(int usableWidth, int usableHeight, int decorationHeight);

}  // namespace bonko::sdl
