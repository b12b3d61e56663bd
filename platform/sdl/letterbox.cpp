// The placement of the screen in the window, and its inverse for stylus points.
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

namespace bonko::sdl {

Letterbox Letterbox::Fit(int outputWidth, int outputHeight) {
    Letterbox box;
    box.scale = std::max(1, std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight));
    // Odd leftovers put the extra pixel on the right and bottom bars, never half a pixel anywhere.
    box.x = (outputWidth - box.width()) / 2;
    box.y = (outputHeight - box.height()) / 2;
    return box;
}

std::optional<ScreenPoint> Letterbox::ToScreen(double px, double py) const {
    // floor, not truncation: a point a fraction of a screen pixel left of the picture is on the bar.
    const double sx = std::floor((px - x) / scale), sy = std::floor((py - y) / scale);
    if (!(sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight)) return std::nullopt;
    return ScreenPoint{int16_t(sx), int16_t(sy)};
}

ScreenPoint Letterbox::ToScreenClamped(double px, double py) const {
    const double sx = std::floor((px - x) / scale), sy = std::floor((py - y) / scale);
    // NaN from a broken event compares false everywhere and lands on 0.
    const auto clamp = [](double v, int limit) {
        return int16_t(v > 0 ? std::min<double>(v, limit - 1) : 0);
    };
    return {clamp(sx, kScreenWidth), clamp(sy, kScreenHeight)};
}

int OpeningScale(int usableWidth, int usableHeight, int decorationHeight) {
    return std::max(1, std::min(usableWidth / kScreenWidth,
                                (usableHeight - std::max(decorationHeight, 0)) / kScreenHeight));
}

}  // namespace bonko::sdl
