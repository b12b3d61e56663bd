// Loading and saving the settings through the platform's settings store.
#include "shell/settings.h"

#include <array>
#include <cstring>

#include "platform/settings_store.h"

namespace bonko {
namespace {

using platform::KeyAccess;
using platform::SettingsKey;

// Reads are made into a zeroed buffer of this size, so shorter data reads as zero-padded.
constexpr size_t kReadBufferBytes = 1000;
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

bool WritePath(SettingsKey& key) {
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

void AppendUnit(std::string& out, uint32_t unit) {
    out += char(unit & 0xff);
    out += char(unit >> 8);
}

// Length of the valid UTF-8 sequence at s[i] and its code point, or 0 when it is not one.
size_t Utf8Sequence(std::string_view s, size_t i, uint32_t& codePoint) {
    const uint8_t b = uint8_t(s[i]);
    size_t length;
    uint32_t minimum;
    if (b < 0x80) {
        codePoint = b;
        return 1;
    } else if ((b & 0xe0) == 0xc0) {
        length = 2, minimum = 0x80, codePoint = b & 0x1f;
    } else if ((b & 0xf0) == 0xe0) {
        length = 3, minimum = 0x800, codePoint = b & 0x0f;
    } else if ((b & 0xf8) == 0xf0) {
        length = 4, minimum = 0x10000, codePoint = b & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t c = uint8_t(s[i + k]);
        if ((c & 0xc0) != 0x80) return 0;
        codePoint = codePoint << 6 | (c & 0x3f);
    }
    if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
    return length;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | cp >> 6);
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | cp >> 12);
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | cp >> 18);
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

}  // namespace

std::string EncodePathValue(std::string_view directory) {
    std::string out;
    out.reserve(directory.size() * 2);
    for (size_t i = 0; i < directory.size();) {
        uint32_t cp;
        const size_t length = Utf8Sequence(directory, i, cp);
        if (length == 0) {
            AppendUnit(out, 0xdc00 + uint8_t(directory[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            AppendUnit(out, 0xd800 + ((cp - 0x10000) >> 10));
            AppendUnit(out, 0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            AppendUnit(out, cp);
        }
        i += length;
    }
    return out;
}

bool DecodePathValue(const uint8_t* data, size_t size, std::string& directory) {
    directory.clear();
    const size_t units = size / 2;
    auto unitAt = [&](size_t k) { return uint32_t(data[2 * k]) | uint32_t(data[2 * k + 1]) << 8; };
    for (size_t k = 0; k < units; ++k) {
        const uint32_t unit = unitAt(k);
        if (unit == 0) break;
        if (unit >= 0xd800 && unit <= 0xdbff && k + 1 < units) {
            const uint32_t low = unitAt(k + 1);
            if (low >= 0xdc00 && low <= 0xdfff) {
                AppendUtf8(directory, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                ++k;
                continue;
            }
        }
        if (unit >= 0xdc80 && unit <= 0xdcff) {
            directory += char(unit - 0xdc00);
            continue;
        }
        if (unit >= 0xd800 && unit <= 0xdfff) return false;
        AppendUtf8(directory, unit);
    }
    return true;
}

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

void LoadSettings(SettingsTarget& target, const InstallSearch& search) {
    ReadBuffer buffer;
    {
        SettingsKey key;
        if (!key.Open(kSettingsKey, KeyAccess::Read)) {
            SettingsKey parent;
            parent.Create(kSettingsParentKey);
            parent.Close();
            const bool created = key.Create(kSettingsKey);
            FindInstallDirFromRoot(search);  // without a store the directory is still needed now
            if (created) WritePath(key);
        } else {
            buffer.fill(0);
            size_t size = buffer.size();
            std::string stored;
            if (key.Read("Path", buffer.data(), &size) &&
                DecodePathValue(buffer.data(), buffer.size(), stored))
                SetInstallDirFromStored(stored);
        }
    }
    QueryTempDir();
    if (ReadValue("HighScore", buffer)) target.highScore = int32_t(FirstWord(buffer));
    if (ReadValue("Flags", buffer)) ApplyFlags(target, FirstWord(buffer));
    VerifyInstallDir(search);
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
