// The main window (placeholder until the window layer lands): how the game asks to end.
#pragma once

namespace bonko {

// Asks for the main window's destroy handling once the current frame is over.
void RequestQuit();

}  // namespace bonko
