// Loading and saving the settings through the platform's settings store.
#include "shell/settings.h"

#include <array>
#include <cstring>

#include "platform/settings_store.h"
#include "shell/utf16.h"

namespace bonko {
namespace {

using platform::KeyAccess;
using platform::SettingsKey;

// Reads are made into a zeroed buffer of this size, so shorter data reads as zero-padded. It holds
// the longest "Path" any directory the system takes encodes to, and the store keeps values that long.
constexpr size_t kReadBufferBytes = kMaxPathValueBytes;
static_assert(kMaxPathValueBytes <= platform::kMaxSettingsValueBytes);
using ReadBuffer = std::array<uint8_t, kReadBufferBytes>;

bool ReadValue(std::string_view name, ReadBuffer& buffer) {
    buffer.fill(0);
    SettingsKey key;
    if (!key.Open(kSettingsKey, KeyAccess::Read)) return false;
    size_t size = buffer.size();
    return key.Read(name, buffer.data(), &size);
}

uint32_t FirstWord(const ReadBuffer& buffer) {
    return uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
           uint32_t(buffer[3]) << 24;
}

// A directory too long to read back is not written; the value stored before stays.
bool WritePath(SettingsKey& key) {
    if (installDir.size() > kMaxDirectoryBytes) return false;
    const std::string value = EncodePathValue(installDir);
    return key.Write("Path", platform::kSettingsString, reinterpret_cast<const uint8_t*>(value.data()),
                     value.size());
}

void WriteNumber(std::string_view name, uint32_t number) {
    SettingsKey key;
    if (!key.Open(kSettingsKey, KeyAccess::Write)) return;
    const uint8_t bytes[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                              uint8_t(number >> 24)};
    key.Write(name, platform::kSettingsNumber, bytes, sizeof bytes);
}

}  // namespace

uint32_t EncodeFlags(const SettingsTarget& target) {
    uint32_t flags = 0;
    if (!target.soundEnabled) flags |= SoundOffFlag;
    if (!target.musicEnabled) flags |= MusicOffFlag;
    if (target.showFrameRate) flags |= FrameRateFlag;
    return flags;
}

void ApplyFlags(SettingsTarget& target, uint32_t flags) {
    if (flags & SoundOffFlag) target.soundEnabled = false;
    if (flags & MusicOffFlag) target.musicEnabled = false;
    if (flags & FrameRateFlag) target.showFrameRate = true;
}

// Departs from the order the game once had in two ways. The running executable's own directory,
// when it holds the marker, wins over the stored one: a second checkout or build must not load the
// first one's assets (the stored value is replaced at exit). And the file system is walked at most
// once: a first start whose search found nothing does not search again to verify.
void LoadSettings(SettingsTarget& target, const InstallSearch& search) {
    ReadBuffer buffer;
    bool searched = false;
    {
        SettingsKey key;
        if (!key.Open(kSettingsKey, KeyAccess::Read)) {
            SettingsKey parent;
            parent.Create(kSettingsParentKey);
            parent.Close();
            const bool created = key.Create(kSettingsKey);
            FindInstallDirFromRoot(search);  // without a store the directory is still needed now
            searched = true;
            if (created) WritePath(key);
        } else {
            buffer.fill(0);
            size_t size = buffer.size();
            std::string stored;
            if (key.Read("Path", buffer.data(), &size) && DecodePathValue(buffer.data(), size, stored))
                SetInstallDirFromStored(stored);
            TakeExecutableDirectory(search);
        }
    }
    QueryTempDir();
    if (ReadValue("HighScore", buffer)) target.highScore = int32_t(FirstWord(buffer));
    if (ReadValue("Flags", buffer)) ApplyFlags(target, FirstWord(buffer));
    if (!searched) VerifyInstallDir(search);
}

void SaveSettings(const SettingsTarget& target) {
    {
        SettingsKey key;
        if (key.Open(kSettingsKey, KeyAccess::Write)) WritePath(key);
    }
    WriteNumber("HighScore", uint32_t(target.highScore));
    WriteNumber("Flags", EncodeFlags(target));
}

}  // namespace bonko
