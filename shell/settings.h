// The three stored settings: the install directory, the best score and the switch word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/paths.h"

namespace bonko {

inline constexpr std::string_view kSettingsParentKey = "SOFTWARE\\Larkwell";
inline constexpr std::string_view kSettingsKey = "SOFTWARE\\Larkwell\\Bonkathon";

// The longest "Path" value read or written: a directory of kMaxDirectoryBytes (a path the system
// takes) needs at most one UTF-16 unit per byte.
inline constexpr size_t kMaxPathValueBytes = 2 * kMaxDirectoryBytes;

// Bits of the stored "Flags" word; other bits are ignored when read and written as 0.
inline constexpr uint32_t SoundOffFlag = 1;
inline constexpr uint32_t MusicOffFlag = 2;
inline constexpr uint32_t FrameRateFlag = 4;

// What the settings read and write besides the two directories: the application object's best
// score and frame-rate switch, and the process-wide sound and music switches. The game binds its
// own members here; the settings code knows nothing else of it.
struct SettingsTarget {
    int32_t& highScore;
    bool& showFrameRate;
    bool& musicEnabled;
    bool& soundEnabled;
};

// At start, before any window exists: reads the stored values into `target`, sets installDir
// (the running executable's directory when the marker lies there, else "Path" when it holds the
// game, else by one search) and tempDir, and makes the key on the first start.
void LoadSettings(SettingsTarget& target, const InstallSearch& search = DefaultInstallSearch());
// At exit: writes "Path", "HighScore" and "Flags", together in one replacement of the file;
// writes nothing when the key does not exist. The stored best score never goes down (another copy
// of the game may have raised it meanwhile), except to the player's reset made in this run. A
// save that fails says so on stderr.
void SaveSettings(const SettingsTarget& target);

uint32_t EncodeFlags(const SettingsTarget& target);
void ApplyFlags(SettingsTarget& target, uint32_t flags);

}  // namespace bonko
