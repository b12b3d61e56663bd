// The drawables the screens are made of: keyed sprites, the rising and fading sprite shown where
// a character was hit, and numbers drawn from a strip of digit glyphs.
#pragma once

#include <cstdint>

#include "graphics/screen_rect.h"
#include "graphics/surface.h"

namespace bonko {

// Draws w x h pixels of `source` from (sx, sy) at (dx, dy) of `destination`, blended with the
// constant alpha, key pixels left out. False when nothing could be drawn.
bool BlitKeyedAlpha(const Surface& source, Surface* destination, int32_t dx, int32_t dy, int32_t sx,
                    int32_t sy, int32_t w, int32_t h, uint8_t alpha);

// An image drawn with its key colour transparent. The image is shared, never owned.
class Sprite {
  public:
    Sprite() = default;
    virtual ~Sprite() = default;

    // Attaches the image, sets its key colour (the key belongs to the surface, so every sprite
    // on it shares the last one set) and takes its size. A null image detaches.
    void SetImage(Surface* surface, uint8_t red, uint8_t green, uint8_t blue);

    // Draws the image at (x, y) and, when given, reports the rectangle of its full size, drawn
    // or clipped alike. Without an image nothing is drawn and `rect` is left alone.
    virtual void Draw(Surface* destination, ScreenRect* rect) const;
    void DrawAlpha(Surface* destination, ScreenRect* rect, uint8_t alpha) const;

    Surface* image = nullptr;
    int16_t x = 0, y = 0;
    int16_t width = 50, height = 50;  // the part of the image drawn, from its top-left corner
};

// The two images a FloatingSprite shows, owned by the game's process-wide art.
struct FloatingSpriteImages {
    Surface* stars = nullptr;        // "over_main_stars_8.bmp"
    Surface* doubledText = nullptr;  // "over_main_2xtext_8.bmp", while scores count double
};

// Rises 40 pixels and fades out over one second of updates, where a character was hit.
class FloatingSprite : public Sprite {
  public:
    // Starts (or restarts) at `position`: x in its low, y in its high 16 bits; the image sits 15
    // pixels right of it. The alpha is set by the next Update.
    void Start(uint32_t position, bool doubled, const FloatingSpriteImages& images);
    void Update(int32_t elapsedMs);
    // Drawn only while life lasts, at the current alpha.
    void Draw(Surface* destination, ScreenRect* rect) const override;

    bool Live() const { return life > 0; }

    int32_t life = 0;  // milliseconds left
    int32_t rise = 0;  // sum of elapsed milliseconds x 40 since Start
    int16_t startX = 0, startY = 0;
    uint8_t alpha = 0;
};

// Draws decimal numbers from an image of ten glyphs side by side, 0 at the left.
class DigitStrip {
  public:
    struct Glyph {
        int16_t x, y, width;
    };

    DigitStrip();

    // Draws `value` left-aligned from (x, y), one spacing column after each glyph, and reports
    // (x, y, pen, y + glyph height) when `rect` is given. Values outside 0 ... 1,000,000 and a
    // strip without an image draw nothing and leave `rect` alone.
    void DrawNumber(Surface* destination, int16_t x, int16_t y, int32_t value, ScreenRect* rect) const;

    static constexpr int32_t kMaxValue = 1000000;

    Surface* image = nullptr;  // the game attaches "numbers.bmp" with key (0, 255, 0)
    Glyph glyphs[10];
    int16_t glyphHeight = 14;
};

}  // namespace bonko
