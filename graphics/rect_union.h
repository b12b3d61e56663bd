// Repainting a set of screen rectangles from one surface onto another, as a single region.
#pragma once

#include <cstddef>

#include "graphics/screen_rect.h"
#include "graphics/surface.h"

namespace bonko {

// Copies every pixel that lies in at least one of the rectangles from `source` to the same place
// in `target`, clipped to both surfaces: the same pixels as copying each rectangle in turn, since
// a copy from an unchanging source gives a pixel the same value however often it is made. Each
// pixel is copied once, rows top to bottom, and rectangles that meet on a row are copied as one
// run, which matters for many small overlapping rectangles (the game's dirty rectangles).
// Rectangles with right <= left or bottom <= top are empty. Surfaces without pixels or of
// different formats get nothing, as the copy operations do.
void CopyRectUnion(const Surface& source, Surface& target, const ScreenRect* rects, size_t count);

}  // namespace bonko
