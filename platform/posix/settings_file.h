// The settings file on disk: read whole, replaced atomically under the store's lock, and the
// temporary files a killed writer left swept away.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/record_lock.h"
#include "platform/posix/settings_format.h"
#include "platform/settings_store.h"

namespace bonko::platform {

// Reads the file at `path` into `document` (empty when there is no file). False, with the reason in
// `error`, when a file is there but cannot be read: then nothing may replace it. A link in the
// file's place is read through (what it leads to is the user's own settings); a save replaces the
// link itself.
bool LoadSettingsDocument(const std::string& path, SettingsDocument& document, std::string* error = nullptr);

// Takes the store's lock in `directory` (ending with '/'), waiting a few seconds for another
// program's rewrite. Not held when the directory does not exist yet (nothing to guard), when the
// lock file cannot be opened (said once per process on stderr) or when another program keeps the
// lock past the wait (a stopped process): the rewrite then goes ahead unlocked, still atomic.
void TakeSettingsLock(const std::string& directory, RecordLock& lock);

// Writes `document`, with `changes` just made in it, to `path`: to a new file beside it, flushed,
// renamed over the old one, the directory flushed. A file is never written larger than a reader
// takes whole. `locked`: the store's lock is held, so the temporary files a killed writer left
// may go.
SettingsCommit SaveSettingsDocument(const std::string& path, const SettingsDocument& document,
                                    const std::vector<SettingsChange>& changes, bool locked);

}  // namespace bonko::platform
