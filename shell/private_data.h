// A private data directory for a run that must never touch the player's own save (bonko-sim, a
// replay in the window): fresh under TMPDIR, the settings' home for the rest of the process.
#pragma once

#include <string>

namespace bonko {

// Makes the directory, points XDG_DATA_HOME at it and removes it when the process exits. False,
// said on stderr under `program`'s name, when it cannot be made.
bool UsePrivateDataDir(const char* program);

// The directory UsePrivateDataDir made (with a trailing '/'); empty before, and once removed.
const std::string& PrivateDataDir();

}  // namespace bonko
