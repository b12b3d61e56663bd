// Loading and saving the settings through the platform's settings store.
#include "shell/settings.h"

#include <array>
#include <cstdio>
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

// The best score this program started with: one lower at exit can only come from the player's
// reset in the menu.
int32_t bestAtLoad = 0;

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

// The best score to store: the larger of ours and the one in the file now, which another copy of
// the game may have raised since we read it, unless the player reset the score in this run.
uint32_t BestToStore(int32_t ours) {
    ReadBuffer buffer;
    if (ours < bestAtLoad || !ReadValue("HighScore", buffer)) return uint32_t(ours);
    const int32_t stored = int32_t(FirstWord(buffer));
    return uint32_t(stored > ours ? stored : ours);
}

void WriteNumber(std::string_view name, uint32_t number) {
    SettingsKey key;
    if (!key.Open(kSettingsKey, KeyAccess::Write)) return;
    const uint8_t bytes[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                              uint8_t(number >> 24)};
    key.Write(name, platform::kSettingsNumber, bytes, sizeof bytes);
}

// A save that did not reach the disk is said on stderr; one that did says nothing. A failure the
// first save of the run said already is not said again.
void ReportSave(const platform::SettingsCommit& commit) {
    if (commit.outcome == platform::SettingsSaved::Failed && commit.detail == shellProcess.saveFailureSaid)
        return;
    if (commit.outcome == platform::SettingsSaved::Failed)
        std::fprintf(stderr, "BONKO: the settings were not saved (%s); the file keeps what it held before.\n",
                     commit.detail.c_str());
    else if (commit.outcome == platform::SettingsSaved::NotFlushed)
        std::fprintf(stderr, "BONKO: the settings were saved, but may not survive a power loss (%s).\n",
                     commit.detail.c_str());
}

void ReportFirstSave(const platform::SettingsCommit& commit) {
    if (commit.outcome != platform::SettingsSaved::Failed) {
        ReportSave(commit);
        return;
    }
    std::fprintf(
        stderr,
        "BONKO: the settings cannot be saved (%s); the best score and the switches will not be kept.\n",
        commit.detail.c_str());
    shellProcess.saveFailureSaid = commit.detail;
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
    shellProcess.saveFailureSaid.clear();
    ReadBuffer buffer;
    bool searched = false;
    {
        SettingsKey key;
        if (!key.Open(kSettingsKey, KeyAccess::Read)) {
            FindInstallDirFromRoot(search);  // without a store the directory is still needed now
            searched = true;
            // The first save makes the keys and stores the directory in one replacement. One that
            // cannot be made is said now, with its reason: the best score of this run and of every
            // run after it would otherwise be lost in silence.
            platform::SettingsBatch batch;
            SettingsKey parent;
            parent.Create(kSettingsParentKey);
            parent.Close();
            if (key.Create(kSettingsKey)) WritePath(key);
            ReportFirstSave(batch.Commit());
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
    bestAtLoad = target.highScore;
    if (ReadValue("Flags", buffer)) ApplyFlags(target, FirstWord(buffer));
    if (!searched) VerifyInstallDir(search);
}

// The three values reach the file in one replacement, read and written under the store's lock.
void SaveSettings(const SettingsTarget& target) {
    platform::SettingsBatch batch;
    {
        SettingsKey key;
        if (!key.Open(kSettingsKey, KeyAccess::Write)) {
            // No key: nothing to write, unless what hides it is a file that cannot be read.
            ReportSave(batch.Commit());
            return;
        }
        WritePath(key);
    }
    WriteNumber("HighScore", BestToStore(target.highScore));
    WriteNumber("Flags", EncodeFlags(target));
    ReportSave(batch.Commit());
}

}  // namespace bonko
