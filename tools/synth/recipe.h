// Recipes: the text files under assets/sfx and assets/music, read into effect or song renders.
#pragma once

#include <map>
#include <string>

#include "tools/synth/wav.h"

namespace bonko::sound {

// Files a recipe may mix in ("sample NAME"), by name.
using SampleFiles = std::map<std::string, std::string>;

// Renders an effect recipe (see assets/sfx/README.md for the directives). False with a message
// naming the line on any error.
bool RenderEffect(const std::string& text, const SampleFiles& samples, Pcm& out, std::string& error);

// Renders a song recipe (assets/music): chords per half bar, a melody, and the band's parts
// (walking bass, swung drums, piano comping) derived from them. The result loops seamlessly.
bool RenderSong(const std::string& text, Pcm& out, std::string& error);

}  // namespace bonko::sound
