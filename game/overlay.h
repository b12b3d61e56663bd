// What a front end draws over the game's picture: the caption of the voice line playing, and the
// taps of a replay where they landed. Drawn after the game's render and taken away again before
// the next, so that the game's own frame, which it draws incrementally, never holds any of it;
// with nothing to show it touches no pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace bonko {

// Where the caption goes: a strip over the desk's front edge, under the score, the best score and
// the buttons of every screen, so that it hides no slot, tap area, button or number. It starts
// below the best score's last row (297 + its digits) and ends at the screen's foot; the font's
// first and last rows are blank, so the text's first row is the strip's margin and its last one
// falls off the screen.
inline constexpr int16_t kCaptionTop = 309;
inline constexpr int16_t kCaptionHeight = 11;
// A short line stays up this long, so that it can be read, however quickly it is said.
inline constexpr int32_t kCaptionLeastMs = 1500;
// How long a replayed tap stays marked.
inline constexpr int32_t kTapMarkMs = 400;

class Overlay {
  public:
    Overlay() = default;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
    ~Overlay();

    // The game's time moved on by `ms`: captions and tap marks age, and a voice line the game
    // started since (gameProcess's voice cue) becomes the caption.
    void Advance(int32_t ms);
    // A replayed tap at screen coordinates (x, y).
    void MarkTap(int16_t x, int16_t y);
    // The caption shown now; empty when none.
    const std::string& caption() const { return caption_; }

    // Puts back the pixels the last Draw covered; call before the game renders.
    void Undo(Surface& backBuffer);
    // Draws what is to be shown now over the game's 240 x 320 window of the back buffer (from
    // `originX`, `originY`), keeping the pixels under it for Undo.
    void Draw(Surface& backBuffer, int originX, int originY);

  private:
    struct Kept {
        int x, y;
        Surface pixels;
    };
    struct Mark {
        int16_t x, y;
        int32_t leftMs;
    };
    void Keep(Surface& backBuffer, int x, int y, int w, int h);

    uint32_t cueSeen_ = 0;
    std::string caption_;
    int32_t captionLeftMs_ = 0;
    std::vector<Mark> marks_;
    std::vector<std::unique_ptr<Kept>> kept_;  // in the order kept; put back last first
};

}  // namespace bonko
