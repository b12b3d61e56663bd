// Recipes: the text files under assets/sfx and assets/music, read into effect or song renders.
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tools/synth/wav.h"

namespace bonko::synth {

// Files a recipe may mix in ("sample NAME"), by name.
using SampleFiles = std::map<std::string, std::string>;

// Walks the lines of a recipe: comments (from '#') and blank lines are skipped, and `directive`
// gets each line's number, its first word and the rest. It returns false with a reason in `why` to stop; the
// error then names the line.
using Directive =
    std::function<bool(int number, const std::string& head, std::istringstream& rest, std::string& why)>;
bool ReadDirectives(const std::string& text, const Directive& directive, std::string& error);

// Renders an effect recipe (see assets/sfx/README.md for the directives). False with a message
// naming the line on any error.
bool RenderEffect(const std::string& text, const SampleFiles& samples, Pcm& out, std::string& error);

// Renders a song recipe (assets/music): chords per half bar, a melody, and the band's parts
// (walking bass, swung drums, piano comping) derived from them. The result loops seamlessly.
bool RenderSong(const std::string& text, Pcm& out, std::string& error);

}  // namespace bonko::synth
