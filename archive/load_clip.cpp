// Loading a sound effect from the Sounds.dat archive: extracted to the scratch directory, decoded
// from there, and the file deleted.
#include "archive/load_clip.h"

#include <string>

#include "archive/resource_archive.h"
#include "audio/ogg.h"
#include "platform/files.h"

namespace bonko {

bool LoadClipFromArchive(ResourceArchive* archive, SoundClip* clip, std::string_view name,
                         std::string_view scratchDir) {
    if (!archive || !clip || name.empty()) return false;
    const int32_t index = archive->Find(name);
    if (index < 0) return false;
    // Without the scratch directory the path would name a file in the working directory.
    if (scratchDir.empty()) return false;
    const std::string path = std::string(scratchDir) + std::string(name);
    if (!archive->ExtractToFile(path, index)) return false;
    if (!DecodeOggForGame(*clip, path)) return false;
    // Extraction keeps a member's read-only attribute; the file is made writable first.
    platform::SetReadOnly(path, false);
    return platform::DeleteFile(path);
}

}  // namespace bonko
