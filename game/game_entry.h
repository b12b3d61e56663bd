// How the executables start the game: the entry sequence's services for the one Game object, and
// the options a command line may set on it.
#pragma once

#include <optional>
#include <string>

#include "platform/window.h"
#include "shell/entry.h"

namespace bonko {

class Game;

struct GameOptions {
    bool showFrameRate = false;    // --show-fps: the frame-rate display, which the game never turns on itself
    std::string record;            // --record FILE: the play written as a play script; empty: none
    std::string dumpState;         // --dump-state FILE: the game's state at its end, as a print; empty: none
    std::string play;              // --play FILE: the recorded play watched in the window; empty: none
    std::optional<bool> captions;  // --captions, --no-captions; none: as the front end remembers (off)
};

// The entry services that make the Game (with `options`) and bind its settings; nullopt, with a
// line on stderr, when the record file cannot be written.
std::optional<EntryServices> GameEntryServices(const GameOptions& options);

// The observer GameEntryServices sets for a recording: the input messages as the script's
// commands (nothing without a recording). An entry that observes the messages itself, and so
// replaces it, passes each message on.
void RecordMessage(const platform::Message& message, void* context);

// The caption shown over the picture now: empty while captions are off or nothing is said (what a
// page repeats as text for a screen reader).
std::string ShownCaption();

// Calls `look(context)` with the back buffer as the game drew it: the overlay taken off for the
// while and put back after (what bonko-sim compares with the frame drawn from scratch).
void WithoutOverlay(void (*look)(void* context), void* context);

// Whether the running program plays a recording (--play).
bool Replaying();

// The running game, for tools that observe it; null before it is made and after it has ended.
const Game* RunningGame();

}  // namespace bonko
