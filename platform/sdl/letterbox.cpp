// The placement of the screen in the window, and its inverse for stylus points.
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bonko::sdl {

Letterbox Letterbox::Fit(int outputWidth, int outputHeight) {
    Letterbox box;
    box.scale = std::max(1, std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight));
    box.w = kScreenWidth * box.scale;
    box.h = kScreenHeight * box.scale;
    // Odd leftovers put the extra pixel on the right and bottom bars, never half a pixel anywhere.
    box.x = (outputWidth - box.width()) / 2;
    box.y = (outputHeight - box.height()) / 2;
    return box;
}

Letterbox Letterbox::FitAnySize(int outputWidth, int outputHeight) {
    Letterbox box;
    const int64_t ow = std::max(1, outputWidth), oh = std::max(1, outputHeight);
    if (ow * kScreenHeight >= oh * kScreenWidth) {  // wider than the screen: as tall as the output
        box.h = int(oh);
        box.w = int(std::min<int64_t>(ow, (oh * kScreenWidth + kScreenHeight / 2) / kScreenHeight));
    } else {
        box.w = int(ow);
        box.h = int(std::min<int64_t>(oh, (ow * kScreenHeight + kScreenWidth / 2) / kScreenWidth));
    }
    box.w = std::max(box.w, 1);
    box.h = std::max(box.h, 1);
    box.scale = std::max(1, (box.h + kScreenHeight - 1) / kScreenHeight);
    box.x = (outputWidth - box.w) / 2;
    box.y = (outputHeight - box.h) / 2;
    return box;
}

namespace {

// The screen column or row under an output pixel's offset from the picture's corner: by the whole
// scale where the picture is one (as it always was), by the picture's size otherwise.
double ScreenCoordinate(double offset, const Letterbox& box, int screenSize, int pictureSize) {
    return box.whole() ? std::floor(offset / box.scale) : std::floor(offset * screenSize / pictureSize);
}

}  // namespace

std::optional<ScreenPoint> Letterbox::ToScreen(double px, double py) const {
    // floor, not truncation: a point a fraction of a screen pixel left of the picture is on the bar.
    const double sx = ScreenCoordinate(px - x, *this, kScreenWidth, w),
                 sy = ScreenCoordinate(py - y, *this, kScreenHeight, h);
    if (!(sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight)) return std::nullopt;
    return ScreenPoint{int16_t(sx), int16_t(sy)};
}

ScreenPoint Letterbox::ToScreenClamped(double px, double py) const {
    const double sx = ScreenCoordinate(px - x, *this, kScreenWidth, w),
                 sy = ScreenCoordinate(py - y, *this, kScreenHeight, h);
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

Opening OpeningFor(const platform::WindowPlacement& p, int screenWidth, int screenHeight,
                   const std::vector<DisplayArea>& displays) {
    DisplayArea area = displays.empty() ? DisplayArea{0, 0, screenWidth, screenHeight} : displays.front();
    Opening opening;
    if (p.placed && p.width > 0 && p.height > 0) {
        // The display that holds the middle of the window as it was; none when it has gone.
        const int64_t cx = int64_t(p.x) + p.width / 2, cy = int64_t(p.y) + p.height / 2;
        for (const DisplayArea& d : displays)
            if (cx >= d.x && cx < int64_t(d.x) + d.w && cy >= d.y && cy < int64_t(d.y) + d.h) {
                area = d;
                opening.centred = false;
                break;
            }
    }
    const bool remembered =
        p.width >= screenWidth && p.height >= screenHeight && p.width <= area.w && p.height <= area.h;
    if (remembered) {
        opening.width = p.width;
        opening.height = p.height;
    } else if (p.fit) {
        const Letterbox box = Letterbox::FitAnySize(area.w, area.h - kDecorationGuess);
        opening.width = std::max(box.w, screenWidth);
        opening.height = std::max(box.h, screenHeight);
    } else {
        const int scale = p.scale >= 1 && p.scale <= platform::kMaxWindowScale
                              ? p.scale
                              : OpeningScale(area.w, area.h, kDecorationGuess);
        opening.width = screenWidth * scale;
        opening.height = screenHeight * scale;
    }
    if (!opening.centred) {
        // Kept on its display: a corner beyond it (a display that shrank) is brought back.
        opening.x = int(std::clamp<int64_t>(
            p.x, area.x, std::max<int64_t>(area.x, int64_t(area.x) + area.w - opening.width)));
        opening.y = int(std::clamp<int64_t>(
            p.y, area.y, std::max<int64_t>(area.y, int64_t(area.y) + area.h - opening.height)));
    }
    return opening;
}

}  // namespace bonko::sdl
