// Loading a sound effect from the Sounds.dat archive: extracted to the private temporary
// directory, decoded from there, and the file deleted.
#include "audio/archive_clip.h"

#include "archive/resource_archive.h"
#include "audio/ogg.h"
#include "platform/files.h"
#include "shell/paths.h"

namespace bonko {

bool LoadClipFromArchive(ResourceArchive* archive, SoundClip* clip, std::string_view name) {
    if (!archive || !clip || name.empty()) return false;
    const int32_t index = archive->Find(name);
    if (index < 0) return false;
    // Without the private directory the path would name a file in the working directory.
    if (tempDir.empty()) return false;
    const std::string path = TempPath(name);
    if (!archive->ExtractToFile(path, index)) return false;
    if (!DecodeOggForGame(*clip, path)) return false;
    // Extraction keeps a member's read-only attribute; the file is made writable first.
    platform::SetReadOnly(path, false);
    return platform::DeleteFile(path);
}

}  // namespace bonko
