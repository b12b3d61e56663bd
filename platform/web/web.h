// Controls of the browser backend for the page's entry program: watching the messages the loop
// takes, holding the tick count still, keeping a file in the browser's storage, and what the
// display has done (for the page's tests).
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace bonko::web {

// Called by GetMessage with every message it returns, before it is dispatched; null stops it.
using MessageObserver = void (*)(const platform::Message& message, void* context);
void SetMessageObserver(MessageObserver observer, void* context);

// While held, TickCount answers the value it had when the hold began.
void HoldTickCount(bool hold);

// Writes the file's bytes through to the page's IndexedDB store under its path, where the page
// finds it again before the next start. False when the page has no such store or the file cannot
// be read.
bool PersistFile(const std::string& path);

// Tells the page that the program has ended with `code` (it says so under the canvas).
void ProgramEnded(int code);

// Moves the tick count on by `ms` without waiting, playing that much of the queued audio into
// nothing (for the benchmark's frames, and the close).
void SkipTime(uint32_t ms);

// True once the page is being closed: every wait from then on returns at once, moving the tick
// count on instead, so that the close runs to its end before the page goes.
bool Closing();

}  // namespace bonko::web
