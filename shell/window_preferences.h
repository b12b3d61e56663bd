// The desktop window's state between runs: the window placement read from and written to the
// front end's preferences, with the command line's choices over what was remembered.
#pragma once

#include <optional>
#include <string>

#include "platform/window_placement.h"
#include "shell/preferences.h"

namespace bonko {

// What a command line chose for the window; nothing chosen leaves what was remembered.
struct WindowChoice {
    std::optional<bool> fit;         // --scale fit (true) or --scale N (false, with `scale`)
    int scale = 0;                   // --scale N
    std::optional<bool> fullScreen;  // --fullscreen (true), --window (false)
};

// The argument of --scale: "fit" or a whole multiple 1..kMaxWindowScale; false for anything else.
bool ParseScale(const std::string& text, WindowChoice& choice);

// The placement the preferences remember; a value out of form is left out, with a word on stderr.
platform::WindowPlacement PlacementFromPreferences(const Preferences& preferences);
// Writes the placement's keys into `preferences`, leaving the others as they are.
void StorePlacement(const platform::WindowPlacement& placement, Preferences& preferences);
// `remembered` with `choice` over it: a scale chosen opens at its own size, not the remembered one.
platform::WindowPlacement Choose(platform::WindowPlacement remembered, const WindowChoice& choice);

// Sets the window's placement from the preferences file at `path` and `choice`. With `remember`,
// the state the window ends in is written back to the file when the process exits (by any orderly
// way, std::exit included), when a window was made and something changed; the file is read again
// then, so that what others wrote to it meanwhile stays.
void StartWindowPreferences(const std::string& path, const WindowChoice& choice, bool remember);

}  // namespace bonko
