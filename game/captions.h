// Captions: the words of the voice lines, from the one table the voices are made from, and the
// captions' own bitmap font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace bonko {

// What the clip `clip` (its name without ".ogg") says and who says it; the fanfares have no speaker.
struct CaptionWords {
    std::string_view clip, speaker, text;
};

// The caption of the clip in sound-bank slot `slot` ("Boss: Get back to work!", "[promotion]"); empty
// for a slot whose clip says nothing (the tick, the stapler) and for a number that is no slot.
std::string CaptionForSlot(int slot);

// The rows of a caption line and the pixels `text` takes across in the captions' font (characters
// outside printable ASCII are shown as '?').
int CaptionTextRows();
int CaptionTextWidth(std::string_view text);

// Draws `text` with its top-left corner at (x, y), clipped to the surface.
void DrawCaptionText(Surface& target, int x, int y, std::string_view text, Rgb colour);

}  // namespace bonko
