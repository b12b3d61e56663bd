// Keyed sprites, the rising and fading hit sprite, and numbers from a digit strip.
#include "graphics/sprite.h"

#include <algorithm>

namespace bonko {
namespace {

// Keyed copy through the clipping every drawable goes through.
void BlitKeyed(const Surface& source, Surface* destination, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
               int32_t w, int32_t h) {
    if (ClipBlit(source, destination, dx, dy, sx, sy, w, h) && source.ops && source.ops->CopyKeyed)
        source.ops->CopyKeyed(source, destination, dx, dy, sx, sy, w, h);
}

// Rectangles are kept in 16 bits as the screen coordinates are; sums wrap like them.
int16_t Add16(int32_t a, int32_t b) {
    return int16_t(uint16_t(uint32_t(a) + uint32_t(b)));
}

void Report(ScreenRect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (rect) *rect = {left, top, right, bottom};
}

}  // namespace

bool BlitKeyedAlpha(const Surface& source, Surface* destination, int32_t dx, int32_t dy, int32_t sx,
                    int32_t sy, int32_t w, int32_t h, uint8_t alpha) {
    if (!ClipBlit(source, destination, dx, dy, sx, sy, w, h)) return false;
    if (!source.ops || !source.ops->BlendKeyedAlpha) return false;
    return source.ops->BlendKeyedAlpha(source, BlendMode::AlphaKeyed, destination, dx, dy, sx, sy, w, h,
                                       alpha);
}

void Sprite::SetImage(Surface* surface, uint8_t red, uint8_t green, uint8_t blue) {
    image = surface;
    if (!surface) return;
    SetKeyColour(*surface, red, green, blue);
    width = int16_t(surface->width);
    height = int16_t(surface->height);
}

void Sprite::Draw(Surface* destination, ScreenRect* rect) const {
    if (!image) return;
    BlitKeyed(*image, destination, x, y, 0, 0, width, height);
    Report(rect, x, y, Add16(x, width), Add16(y, height));
}

void Sprite::DrawAlpha(Surface* destination, ScreenRect* rect, uint8_t alpha) const {
    if (!image) return;
    BlitKeyedAlpha(*image, destination, x, y, 0, 0, width, height, alpha);
    Report(rect, x, y, Add16(x, width), Add16(y, height));
}

void FloatingSprite::Start(uint32_t position, bool doubled, const FloatingSpriteImages& images) {
    rise = 0;
    SetImage(doubled ? images.doubledText : images.stars, 0, 255, 0);
    x = Add16(int16_t(position & 0xFFFF), 15);
    y = int16_t(position >> 16);
    startX = x;
    startY = y;
    life = 1000;
}

void FloatingSprite::Update(int32_t elapsedMs) {
    // Unsigned arithmetic: an absurd interval wraps like the 32-bit counters it comes from
    // instead of overflowing.
    life = int32_t(uint32_t(life) - uint32_t(elapsedMs));
    if (life <= 0) return;
    rise = int32_t(uint32_t(rise) + uint32_t(elapsedMs) * 40u);
    x = startX;
    y = int16_t(startY - rise / 1000);
    alpha = uint8_t(std::min<int64_t>(int64_t(life) * 256 / 1000, 255));
}

void FloatingSprite::Draw(Surface* destination, ScreenRect* rect) const {
    if (life > 0) DrawAlpha(destination, rect, alpha);
}

DigitStrip::DigitStrip() {
    for (int16_t d = 0; d < 10; ++d)
        glyphs[d] = {int16_t(12 * d), 0, 12};
}

void DigitStrip::DrawNumber(Surface* destination, int16_t x, int16_t y, int32_t value,
                            ScreenRect* rect) const {
    if (!image || value < 0 || value > kMaxValue) return;
    // The decimal digits, the last first (drawn from the other end); at most seven in range.
    int8_t digitsOf[8];
    int n = 0;
    for (int32_t v = value;; v /= 10) {
        digitsOf[n++] = int8_t(v % 10);
        if (v < 10) break;
    }
    int16_t pen = x;
    while (n > 0) {
        const Glyph& g = glyphs[digitsOf[--n]];
        BlitKeyed(*image, destination, pen, y, g.x, g.y, g.width, glyphHeight);
        pen = Add16(pen, g.width + 1);  // skipped glyphs advance the pen too
    }
    Report(rect, x, y, pen, Add16(y, glyphHeight));
}

}  // namespace bonko
