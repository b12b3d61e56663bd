// The captions' words by sound-bank slot, and drawing a line of them in the captions' font.
#include "game/captions.h"

#include <cstddef>

#include "game/assets.h"

namespace bonko {
namespace {

#include "game/caption_words.inc"

struct CaptionGlyph {
    uint8_t advance;
    uint32_t rows[12];  // bit i: the column i - kCaptionFontLeftSlack from the pen
};

#include "game/caption_font.inc"

// DrawCaptionText indexes rows up to kCaptionFontRows, so the literal 12 in CaptionGlyph must
// change along with the font's height.
static_assert(std::size(kCaptionGlyphs[0].rows) == size_t(kCaptionFontRows));

const CaptionGlyph& GlyphOf(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The table starts at the space: 'A' (65) is entry 33. A byte outside 32 to 126 takes the '?'
    // glyph, so a UTF-8 character of two bytes shows as two.
    return kCaptionGlyphs[(u >= 32 && u < 127 ? u : '?') - 32];
}

}  // namespace

std::string CaptionForSlot(int slot) {
    std::string_view clip = assets::SoundSlotMember(slot);
    // The words are keyed by clip name without its extension: "ouch1.ogg" is looked up as "ouch1".
    if (clip.ends_with(".ogg")) clip.remove_suffix(4);
    if (clip.empty()) return {};
    for (const CaptionWords& w : kCaptionWords) {
        if (w.clip != clip) continue;
        if (w.speaker.empty()) return std::string(w.text);
        return std::string(w.speaker) + ": " + std::string(w.text);
    }
    return {};
}

int CaptionTextRows() {
    return kCaptionFontRows;
}

// Sums the same advances that move the pen in DrawCaptionText, so the two agree on where a line
// ends.
int CaptionTextWidth(std::string_view text) {
    int width = 0;
    for (char c : text)
        width += GlyphOf(c).advance;
    return width;
}

void DrawCaptionText(Surface& target, int x, int y, std::string_view text, Rgb colour) {
    if (!target.HasPixels() || !target.ops || !target.ops->FillRect) return;
    for (char c : text) {
        const CaptionGlyph& g = GlyphOf(c);
        for (int row = 0; row < kCaptionFontRows; ++row) {
            const int py = y + row;
            if (py < 0 || py >= target.height) continue;
            // Each run of set bits in one fill.
            for (uint32_t bits = g.rows[row]; bits;) {
                const int start = __builtin_ctz(bits);
                int end = start;
                while (end < 32 && (bits >> end & 1))
                    ++end;
                // Clears the run just found: 0x6C gives columns 2 to 3, leaves 0x60 for columns 5
                // to 6, then 0. A run reaching bit 31 has end 32, and shifting a 32-bit value that
                // far is undefined.
                bits &= end < 32 ? ~((uint32_t(1) << end) - 1) : 0;
                // The slack lets a glyph reach left of the pen; right is exclusive.
                int left = x + start - kCaptionFontLeftSlack, right = x + end - kCaptionFontLeftSlack;
                if (left < 0) left = 0;
                if (right > target.width) right = target.width;
                if (left < right)
                    target.ops->FillRect(target, left, py, right - left, 1, colour.r, colour.g, colour.b);
            }
        }
        x += g.advance;
    }
}

}  // namespace bonko
