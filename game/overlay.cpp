// The overlay of captions and replayed taps: kept pixels, the caption strip and the tap rings.
#include "game/overlay.h"

#include <algorithm>

#include "audio/sound_bank.h"
#include "game/captions.h"
#include "game/process.h"
#include "graphics/screen.h"

namespace bonko {
namespace {

// Ages the caption and the tap marks, paints them over the back buffer and later puts the covered
// pixels back. Advance and MarkTap only change what is to be shown; Draw saves each rectangle
// through Keep before painting on it, and Undo copies the saved rectangles back. Undo has to run
// before the game renders again, or it would lay old pixels over the new frame. The voice cue and
// the captions switch are read from gameProcess, which the game shares with this class.
constexpr Rgb kCaptionText{255, 255, 255};
constexpr uint8_t kCaptionShade = 200;  // of 255: the strip darkens the picture under it this much
constexpr Rgb kTapRing{255, 230, 0};
constexpr Rgb kTapEdge{0, 0, 0};
constexpr int kTapRadius = 7;

// The clip's own length in milliseconds; 0 for a slot without one.
int32_t ClipMs(int slot) {
    // Rejects a slot outside the bank before it is used as an index, and a zero byte rate before
    // it is divided by.
    if (slot < 0 || slot >= assets::kSoundSlots) return 0;
    const SoundClip* clip = soundBank[size_t(slot)].get();
    if (!clip || !clip->loaded || clip->format.avgBytesPerSec == 0) return 0;
    // The product is taken in 64 bits because length times 1000 passes 32 bits from about 4.29
    // million bytes on. For example, 33075 bytes at 22050 bytes a second give 1500 ms.
    return int32_t(uint64_t(clip->length) * 1000 / clip->format.avgBytesPerSec);
}

// Clips (x, y, w, h) to the surface; false when nothing is left.
bool ClipToSurface(const Surface& s, int& x, int& y, int& w, int& h) {
    // Works on edges, not sizes, so that a cut at the left also shortens the width: x = -3 with w
    // = 10 becomes x = 0 with w = 7.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + w, int(s.width)), bottom = std::min(y + h, int(s.height));
    if (left >= right || top >= bottom) return false;
    x = left, y = top, w = right - left, h = bottom - top;
    return true;
}

void Fill(Surface& s, int x, int y, int w, int h, Rgb c) {
    if (ClipToSurface(s, x, y, w, h)) s.ops->FillRect(s, x, y, w, h, c.r, c.g, c.b);
}

// A ring of radius r about (cx, cy): the points whose distance rounds to r.
void Ring(Surface& s, int cx, int cy, int r, Rgb c) {
    for (int dy = -r - 1; dy <= r + 1; ++dy)
        for (int dx = -r - 1; dx <= r + 1; ++dx) {
            const int d2 = dx * dx + dy * dy;
            // Squared distances avoid a square root. For r = 7 the bounds are 169 / 4 = 42 and 225
            // / 4 = 56, so 42 to 55 are drawn. One ring's upper bound is the next one's lower
            // bound, so neighbouring rings neither overlap nor leave a gap.
            if (d2 >= (r * 2 - 1) * (r * 2 - 1) / 4 && d2 < (r * 2 + 1) * (r * 2 + 1) / 4)
                Fill(s, cx + dx, cy + dy, 1, 1, c);
        }
}

}  // namespace

Overlay::~Overlay() = default;

void Overlay::Advance(int32_t ms) {
    if (ms < 0) ms = 0;
    captionLeftMs_ -= ms;
    if (captionLeftMs_ <= 0) caption_.clear();
    for (Mark& m : marks_)
        m.leftMs -= ms;
    std::erase_if(marks_, [](const Mark& m) { return m.leftMs <= 0; });
    // Looked at after the ageing above, so a new caption keeps its full time. Of several cues
    // between two calls only the last is seen, and a cue without words leaves the current caption
    // up.
    if (gameProcess.voiceCue.count != cueSeen_) {
        cueSeen_ = gameProcess.voiceCue.count;
        if (std::string words = CaptionForSlot(gameProcess.voiceCue.slot); !words.empty()) {
            caption_ = std::move(words);
            captionLeftMs_ = std::max(ClipMs(gameProcess.voiceCue.slot), kCaptionLeastMs);
        }
    }
}

void Overlay::MarkTap(int16_t x, int16_t y) {
    marks_.push_back({x, y, kTapMarkMs});
}

// Saves a rectangle in the back buffer's own format, cut to the surface; one wholly outside it
// saves nothing.
void Overlay::Keep(Surface& backBuffer, int x, int y, int w, int h) {
    if (!ClipToSurface(backBuffer, x, y, w, h)) return;
    auto kept = std::make_unique<Kept>();
    if (!Create(kept->pixels, w, h, backBuffer.format)) return;
    int32_t dx = 0, dy = 0, sx = x, sy = y, cw = w, ch = h;
    if (!ClipBlit(backBuffer, &kept->pixels, dx, dy, sx, sy, cw, ch)) return;
    backBuffer.ops->Copy(backBuffer, &kept->pixels, dx, dy, sx, sy, cw, ch);
    // These are the clipped coordinates, which is where Undo has to copy the pixels back to.
    kept->x = x, kept->y = y;
    kept_.push_back(std::move(kept));
}

void Overlay::Undo(Surface& backBuffer) {
    // Last first, because a later rectangle may hold paint of an earlier one: where two tap marks
    // overlap, the second's copy contains the first's ring, and the first's copy then removes it.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        Kept& k = **it;
        int32_t dx = k.x, dy = k.y, sx = 0, sy = 0, w = k.pixels.width, h = k.pixels.height;
        // The buffer may have lost its pixels or changed format since Draw; the copies are then
        // dropped without being put back.
        if (backBuffer.HasPixels() && backBuffer.format == k.pixels.format &&
            ClipBlit(k.pixels, &backBuffer, dx, dy, sx, sy, w, h))
            k.pixels.ops->Copy(k.pixels, &backBuffer, dx, dy, sx, sy, w, h);
    }
    kept_.clear();
}

void Overlay::Draw(Surface& backBuffer, int originX, int originY) {
    if (!backBuffer.HasPixels() || !backBuffer.ops) return;
    const bool captioned = gameProcess.captionsShown && !caption_.empty();
    if (!captioned && marks_.empty()) return;
    if (captioned) {
        int x = originX, y = originY + kCaptionTop, w = kScreenWidth, h = kCaptionHeight;
        // Keep takes its rectangle by value and clips its own copy, so x, y, w and h are still the
        // whole strip here.
        Keep(backBuffer, x, y, w, h);
        if (ClipToSurface(backBuffer, x, y, w, h) && backBuffer.ops->TintRect)
            backBuffer.ops->TintRect(backBuffer, x, y, w, h, 0, 0, 0, kCaptionShade);
        // Centres the text, and starts it at the left edge when it is wider than the screen: 100
        // pixels of text start at (240 - 100) / 2 = 70.
        const int textX = originX + std::max(0, (kScreenWidth - CaptionTextWidth(caption_)) / 2);
        const int textY = originY + kCaptionTop + (kCaptionHeight - CaptionTextRows()) / 2;
        DrawCaptionText(backBuffer, textX, textY, caption_, kCaptionText);
    }
    for (const Mark& m : marks_) {
        // The outermost ring has radius 8, so a reach of 9 covers all three rings with a pixel to
        // spare; the saved square is 19 by 19.
        const int cx = originX + m.x, cy = originY + m.y, reach = kTapRadius + 2;
        Keep(backBuffer, cx - reach, cy - reach, 2 * reach + 1, 2 * reach + 1);
        Ring(backBuffer, cx, cy, kTapRadius + 1, kTapEdge);
        Ring(backBuffer, cx, cy, kTapRadius, kTapRing);
        Ring(backBuffer, cx, cy, kTapRadius - 1, kTapEdge);
    }
}

}  // namespace bonko
