// Loading a sound effect from the Sounds.dat archive into a clip.
#pragma once

#include <string_view>

#include "audio/sound_clip.h"

namespace bonko {

class ResourceArchive;

// Extracts member `name` (ASCII case ignored) of the open `archive` into `scratchDir` (a
// directory ending with '/', the game's temporary directory), decodes it into `clip` and deletes
// the file. False when anything is missing or the member cannot be extracted or decoded, or the
// file could not be deleted after a good decode (the clip is then loaded). A member that is a
// directory, or decodes to more than kMaxEffectBytes, or to more than the effects of the sound
// bank (other than `clip`) leave of kMaxEffectsTotalBytes, counts as damaged. Whatever fails, the
// extracted file is deleted at once, and a member that is there but fails writes one line on
// stderr naming it.
bool LoadClipFromArchive(ResourceArchive* archive, SoundClip* clip, std::string_view name,
                         std::string_view scratchDir);

}  // namespace bonko
