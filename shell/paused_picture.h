// The paused picture: the frame dimmed, with the word "Paused" over it.
#pragma once

namespace bonko {

struct Surface;

// Draws it over whatever the surface holds (a 240 x 320 screen).
void DrawPausedPicture(Surface& target);

}  // namespace bonko
