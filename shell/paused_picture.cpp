// Dimming the frame and writing "Paused" with a small built-in letter set (the game's art has none).
#include "shell/paused_picture.h"

#include <cstdint>

#include "graphics/screen.h"
#include "graphics/surface.h"

namespace bonko {
namespace {

// The six letters, 5 x 7 dots each, a row a byte with the left dot in bit 4.
constexpr uint8_t kLetters[6][7] = {
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000},  // P
    {0b00000, 0b00000, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111},  // a
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101},  // u
    {0b00000, 0b00000, 0b01111, 0b10000, 0b01110, 0b00001, 0b11110},  // s
    {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110},  // e
    {0b00001, 0b00001, 0b01101, 0b10011, 0b10001, 0b10001, 0b01111},  // d
};
constexpr int kDot = 4;  // pixels a dot
constexpr int kAdvance = 6 * kDot;
constexpr int kWordWidth = 6 * kAdvance - kDot, kWordHeight = 7 * kDot;
constexpr uint8_t kDimAlpha = 144;  // of black over the frame

void Word(Surface& target, int left, int top, uint8_t grey) {
    for (int letter = 0; letter < 6; ++letter)
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (kLetters[letter][row] & (0x10 >> column))
                    FillRectClipped(target, left + letter * kAdvance + column * kDot, top + row * kDot, kDot,
                                    kDot, grey, grey, grey);
}

}  // namespace

void DrawPausedPicture(Surface& target) {
    if (!target.pixels || !target.ops || !target.ops->TintRect) return;
    const int32_t w = target.width < kScreenWidth ? target.width : kScreenWidth;
    const int32_t h = target.height < kScreenHeight ? target.height : kScreenHeight;
    target.ops->TintRect(target, 0, 0, w, h, 0, 0, 0, kDimAlpha);
    const int left = (kScreenWidth - kWordWidth) / 2, top = (kScreenHeight - kWordHeight) / 2;
    Word(target, left + 2, top + 2, 0);  // a shadow
    Word(target, left, top, 255);
}

}  // namespace bonko
