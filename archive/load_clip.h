// Loading a sound effect from the Sounds.dat archive into a clip.
#pragma once

#include <string_view>

#include "audio/sound_clip.h"

namespace bonko {

class ResourceArchive;

// Extracts member `name` (ASCII case ignored) of the open `archive` into `scratchDir` (a
// directory ending with '/', the game's temporary directory), decodes it into `clip` and deletes
// the file. False when anything is missing or the member cannot be extracted or decoded (a file
// that failed to decode stays), or the file could not be deleted after a good decode (the clip is
// then loaded).
bool LoadClipFromArchive(ResourceArchive* archive, SoundClip* clip, std::string_view name,
                         std::string_view scratchDir);

}  // namespace bonko
