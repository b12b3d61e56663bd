// The settings store: named keys holding typed values, kept in one small file per user.
//
// The store plays the part of a registry. A key is named by a path with '\' between its parts
// ("SOFTWARE\Larkwell\Bonkathon"); a value by a name. Both are matched ignoring ASCII case. Every
// operation reads or rewrites the file, so nothing is cached between calls.
//
// The file is $XDG_DATA_HOME/Larkwell/Bonkathon/settings.ini ($XDG_DATA_HOME defaults to
// ~/.local/share; a relative one is ignored); the folders above it are made when missing, and
// links among the existing ones are followed. It is plain text, one line per item:
//
//   # comment lines and blank lines are ignored
//   [SOFTWARE\Larkwell\Bonkathon]
//   Path = 1:2f0067006100...       TYPE:DATA, DATA as lower- or upper-case hex, two digits a byte
//   HighScore = number:1234        a 4-byte value of type 4 may be written as number:DECIMAL
//
// A value line belongs to the key of the nearest [section] above it. Only lines that end with a
// line feed count, so a file cut anywhere reads as the lines before the cut; any line that does
// not parse (bad hex, a NUL byte, an over-long line, a value outside a key) reads as missing. The
// file is bounded (kMaxSettingsFileBytes); what lies beyond the bound is ignored. A leading UTF-8
// byte-order mark is skipped.
//
// Writes rebuild the whole file from what was parsed plus the change, write it to a temporary
// file in the same directory, flush it, rename it over the old one and flush the directory: the
// file on disk is always either the old one or the complete new one. A file that has grown past
// the bound is rebuilt with the changed key and value first and loses what no longer fits. The
// settings file itself is never written through: a link in its place is replaced, its target
// left as it was.
//
// Every rewrite holds a lock (an fcntl record lock on ".settings.ini.lock" beside the file) from
// its read to its rename, so that two programs saving at once never lose each other's change;
// while it holds the lock, it removes the temporary files a killed writer left. A lock another
// program keeps past a few seconds (a stopped process) is given up on: the rewrite goes ahead
// unlocked, still atomic, and leaves the temporary files alone. So does one whose lock file cannot
// be opened, which the first such rewrite of the process says on stderr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bonko::platform {

inline constexpr uint32_t kSettingsString = 1;  // text, the bytes as the writer gave them
inline constexpr uint32_t kSettingsNumber = 4;  // a 32-bit little-endian number

inline constexpr size_t kMaxSettingsFileBytes = 64 * 1024;
inline constexpr size_t kMaxSettingsValueBytes = 8 * 1024;
inline constexpr size_t kMaxSettingsNameBytes = 255;

enum class KeyAccess { Read, Write };

// An open key. Opening fails when the key does not exist; Create makes it. Both open a key for
// reading and writing alike, the access only records the intent (a key opened for reading
// refuses writes).
class SettingsKey {
  public:
    SettingsKey() = default;
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;
    ~SettingsKey() { Close(); }

    bool Open(std::string_view path, KeyAccess access);
    // Opens the key, making it first when it does not exist.
    bool Create(std::string_view path);
    // Copies the value's data into `buffer` of `*size` bytes and sets `*size` to the data's
    // length and `*type` (when given) to its type. False, with nothing copied, when the key is not
    // open, the value is missing or unreadable, or its data does not fit the buffer.
    bool Read(std::string_view name, uint8_t* buffer, size_t* size, uint32_t* type = nullptr) const;
    // Stores the value, replacing one of the same name. False when the key is not open for writing,
    // has gone from the file, the name or data is out of bounds, or the file cannot be written
    // (inside a batch the file is written by its Commit, which tells).
    bool Write(std::string_view name, uint32_t type, const uint8_t* data, size_t size);
    void Close();
    bool IsOpen() const { return open_; }

  private:
    std::string path_;
    bool open_ = false;
    bool writable_ = false;
};

// Where the store keeps its file now (from the environment); empty when no home is known.
std::string SettingsFilePath();

enum class SettingsSaved {
    Nothing,     // no change was made in the batch
    Saved,       // the file holds the changes
    NotFlushed,  // the file holds the changes, but flushing its directory failed
    Failed,      // the file is as it was; `detail` says what failed
};
struct SettingsCommit {
    SettingsSaved outcome = SettingsSaved::Nothing;
    std::string detail;  // "writing PATH: REASON", for a message; empty when all went well
};

// A run of reads and writes made as one: from its start until Commit, the keys of this process
// read and write a copy of the file taken under the store's lock, and Commit writes the copy
// back in one replacement. So a caller can read a value and write one that depends on it with no
// other program's save in between, and several values reach the file together or not at all.
// A batch dropped without Commit writes nothing. On one thread; a batch made while another is
// open joins it (its own Commit does nothing).
class SettingsBatch {
  public:
    SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
    ~SettingsBatch();

    SettingsCommit Commit();

    struct State;  // the store's own

  private:
    friend class SettingsKey;
    State* state_;
};

// --- the file's contents, exposed for tests and the fuzzer ------------------------------------
struct SettingsValue {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};
struct SettingsKeyRecord {
    std::string path;
    std::vector<SettingsValue> values;
};
struct SettingsDocument {
    std::vector<SettingsKeyRecord> keys;
};

// Never fails: what does not parse is left out.
SettingsDocument ParseSettingsFile(std::string_view text);
// The text of a document; ParseSettingsFile of it gives the same document back (when its names
// and sizes are within the bounds).
std::string FormatSettingsFile(const SettingsDocument& document);
// A name that may stand in the file as a key path or value name.
bool ValidSettingsName(std::string_view name, bool keyPath);

}  // namespace bonko::platform
