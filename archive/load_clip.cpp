// Loading a sound effect from the Sounds.dat archive: extracted to the scratch directory, decoded
// from there, and the file deleted.
#include "archive/load_clip.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "archive/resource_archive.h"
#include "audio/ogg.h"
#include "audio/sound_bank.h"
#include "platform/files.h"

namespace bonko {
namespace {

// What the bank's clips other than `clip` already hold.
uint64_t HeldByOtherEffects(const SoundClip* clip) {
    uint64_t held = 0;
    for (const auto& slot : soundBank)
        if (slot && slot.get() != clip && slot->loaded) held += slot->length;
    return held;
}

// Extraction keeps a member's read-only attribute; the file is made writable first.
bool Remove(const std::string& path) {
    platform::SetReadOnly(path, false);
    return platform::DeleteFile(path);
}

}  // namespace

bool LoadClipFromArchive(ResourceArchive* archive, SoundClip* clip, std::string_view name,
                         std::string_view scratchDir) {
    if (!archive || !clip || name.empty()) return false;
    const int32_t index = archive->Find(name);
    if (index < 0) return false;
    // Without the scratch directory the path would name a file in the working directory.
    if (scratchDir.empty()) return false;
    const std::string label = archive->path() + " member " + std::string(name);
    if (archive->entry().attributes & kAttributeDirectory) {
        std::fprintf(stderr, "bonko: %s: a directory, not a sound\n", label.c_str());
        return false;
    }
    const std::string path = std::string(scratchDir) + std::string(name);
    if (!archive->ExtractToFile(path, index)) {
        std::fprintf(stderr, "bonko: %s: cannot be extracted (damaged)\n", label.c_str());
        return false;
    }
    const uint64_t held = HeldByOtherEffects(clip);
    const uint64_t left = held < kMaxEffectsTotalBytes ? kMaxEffectsTotalBytes - held : 0;
    const bool decoded = DecodeOggForGame(*clip, path, std::min(kMaxEffectBytes, left), label);
    return Remove(path) && decoded;
}

}  // namespace bonko
