// Where the settings file lives: the per-user data directory, and making the folders above it.
#pragma once

#include <string>

namespace bonko::platform {

// The directory of the settings file, ending with '/'; empty when no home is known.
std::string SettingsDirectory();

// True when `path` is a directory, reached through links or not.
bool IsDirectoryFollowingLinks(const std::string& path);

// Makes the missing directories of `directory` (which ends with '/'). Unlike extraction targets,
// the folders above the settings file are the user's: /home may be a link to var/home, the data
// folder a link to another disk, so existing ones are judged by what a link leads to. A link that
// leads nowhere is not made through: mkdir never follows one. False, with errno set, when one
// cannot be made.
bool MakeDirectoryChain(const std::string& directory);

}  // namespace bonko::platform
