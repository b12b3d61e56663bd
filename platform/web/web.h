// Controls of the browser backend for the page's entry program: keeping a file in the browser's
// storage, telling the page the program has ended, moving the clock on, and whether the page is
// closing.
#pragma once

#include <cstdint>
#include <string>

namespace bonko::web {

// Writes the file's bytes through to the page's IndexedDB store under its path, where the page
// finds it again before the next start, and waits until the store has them (not while the page
// closes: the write is then only issued). False when they were not kept: the page has no such
// store, the browser refused or failed the write (the page says why), or the file cannot be read.
bool PersistFile(const std::string& path);

// Asks the page to keep the screen awake (while a day runs) or to let it sleep; the page hears
// only the changes.
void KeepScreenAwake(bool on);

// Tells the page that the program has ended with `code` (it says so under the canvas).
void ProgramEnded(int code);

// Moves the tick count on by `ms` without waiting, playing that much of the queued audio into
// nothing (for the benchmark's frames, and the close).
void SkipTime(uint32_t ms);

// True once the page is being closed: every wait from then on returns at once, moving the tick
// count on instead, so that the close runs to its end before the page goes.
bool Closing();

}  // namespace bonko::web
