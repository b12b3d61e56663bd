// The settings store over one text file in the per-user data directory, replaced atomically.
#include "platform/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace bonko::platform {
namespace {

constexpr std::string_view kSubdirectory = "Larkwell/Bonkathon/";
constexpr std::string_view kFileName = "settings.ini";
constexpr std::string_view kLockName = ".settings.ini.lock";
// How long a rewrite waits for another program's lock before it goes ahead without it.
constexpr int kLockWaitMs = 3000;
constexpr std::string_view kNumberTag = "number";
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
constexpr std::string_view kHeading =
    "# Settings of the games of Larkwell; rewritten whole by every change.\n";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseUnsigned(std::string_view s, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

SettingsKeyRecord* FindKey(SettingsDocument& document, std::string_view path) {
    for (SettingsKeyRecord& key : document.keys)
        if (EqualsIgnoringCase(key.path, path)) return &key;
    return nullptr;
}

SettingsValue* FindValue(SettingsKeyRecord& key, std::string_view name) {
    for (SettingsValue& value : key.values)
        if (EqualsIgnoringCase(value.name, name)) return &value;
    return nullptr;
}

// "NAME = TYPE:HEX" or "NAME = number:DECIMAL"; false when any part is out of form.
bool ParseValueLine(std::string_view line, SettingsValue& value) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view rest = Trim(line.substr(equals + 1));
    if (!ValidSettingsName(name, false)) return false;
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view tag = rest.substr(0, colon);
    const std::string_view data = rest.substr(colon + 1);
    value.name = std::string(name);
    value.data.clear();
    if (tag == kNumberTag) {
        uint32_t number;
        if (!ParseUnsigned(data, number)) return false;
        value.type = kSettingsNumber;
        for (int i = 0; i < 4; ++i)
            value.data.push_back(uint8_t(number >> (8 * i)));
        return true;
    }
    if (!ParseUnsigned(tag, value.type)) return false;
    if (data.size() % 2 != 0 || data.size() / 2 > kMaxSettingsValueBytes) return false;
    value.data.reserve(data.size() / 2);
    for (size_t i = 0; i < data.size(); i += 2) {
        const int hi = HexDigit(data[i]), lo = HexDigit(data[i + 1]);
        if (hi < 0 || lo < 0) return false;
        value.data.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path == "/" ? "" : path;
}

std::string DataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithoutTrailingSlashes(xdg) + '/';
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        base = pw->pw_dir;
    } else {
        return {};
    }
    return WithoutTrailingSlashes(base) + "/.local/share/";
}

// True when `path` is a directory, reached through links or not.
bool IsDirectoryFollowingLinks(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the missing directories of `directory` (which ends with '/'). Unlike extraction targets,
// the folders above the settings file are the user's: /home may be a link to var/home, the data
// folder a link to another disk, so existing ones are judged by what a link leads to. A link that
// leads nowhere is not made through: mkdir never follows one.
bool MakeDirectoryChain(const std::string& directory) {
    if (IsDirectoryFollowingLinks(directory)) return true;
    for (size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1)) {
        const std::string part = directory.substr(0, slash);
        if (IsDirectoryFollowingLinks(part)) continue;
        if (::mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectoryFollowingLinks(part)))
            return false;
    }
    return true;
}

// The blank line and heading that open a key in the file.
std::string KeyLines(const SettingsKeyRecord& key) {
    return "\n[" + key.path + "]\n";
}

std::string ValueLine(const SettingsValue& value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line = value.name + " = ";
    if (value.type == kSettingsNumber && value.data.size() == 4) {
        const uint32_t number = uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 |
                                uint32_t(value.data[2]) << 16 | uint32_t(value.data[3]) << 24;
        line += std::string(kNumberTag) + ':' + std::to_string(number);
    } else {
        line += std::to_string(value.type) + ':';
        for (uint8_t b : value.data) {
            line += kHex[b >> 4];
            line += kHex[b & 15];
        }
    }
    return line + '\n';
}

// A key made or a value written (`valueName` empty for a key made).
struct Change {
    std::string keyPath, valueName;
};

// The document cut to what the file may hold, for a file that grew past the bound (by hand or by
// another program). The keys and values being written come first, then the rest in their order
// while they fit; what does not fit is lost, the price of an oversized file. A change always
// fits: a value line is far shorter than the bound.
static_assert(2 * kMaxSettingsValueBytes + 2 * kMaxSettingsNameBytes + 128 < kMaxSettingsFileBytes);
SettingsDocument WithinBound(const SettingsDocument& document, const std::vector<Change>& changes) {
    // Ranks an item before the others: its place, or -1 for a changed key or value.
    auto rank = [](bool changed, size_t place) { return changed ? -1 : std::ptrdiff_t(place); };
    auto changedKey = [&](std::string_view path) {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const Change& c) { return EqualsIgnoringCase(c.keyPath, path); });
    };
    auto changedValue = [&](std::string_view path, std::string_view name) {
        return std::any_of(changes.begin(), changes.end(), [&](const Change& c) {
            return EqualsIgnoringCase(c.keyPath, path) && EqualsIgnoringCase(c.valueName, name);
        });
    };
    std::vector<std::pair<std::ptrdiff_t, const SettingsKeyRecord*>> keys;
    for (size_t k = 0; k < document.keys.size(); ++k)
        keys.emplace_back(rank(changedKey(document.keys[k].path), k), &document.keys[k]);
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });

    SettingsDocument out;
    size_t size = kHeading.size();
    for (const auto& [keyRank, key] : keys) {
        size += KeyLines(*key).size();
        if (size > kMaxSettingsFileBytes) break;
        std::vector<std::pair<std::ptrdiff_t, const SettingsValue*>> values;
        for (size_t v = 0; v < key->values.size(); ++v)
            values.emplace_back(rank(keyRank < 0 && changedValue(key->path, key->values[v].name), v),
                                &key->values[v]);
        std::stable_sort(values.begin(), values.end(), [](auto& a, auto& b) { return a.first < b.first; });
        SettingsKeyRecord& kept = out.keys.emplace_back(SettingsKeyRecord{key->path, {}});
        for (const auto& [valueRank, value] : values) {
            size += ValueLine(*value).size();
            if (size > kMaxSettingsFileBytes) return out;
            kept.values.push_back(*value);
        }
    }
    return out;
}

// "DOING PATH: REASON" for the errno of a call that just failed.
std::string Failure(std::string_view doing, const std::string& path, int error) {
    return std::string(doing) + ' ' + path + ": " + std::strerror(error);
}

// False, with the reason in `error`, when a file is there but cannot be read: then nothing may
// replace it. A link in the file's place is read through (what it leads to is the user's own
// settings); the rewrite replaces the link itself.
bool LoadDocument(SettingsDocument& document, std::string* error = nullptr) {
    document = {};
    const std::string path = SettingsFilePath();
    if (path.empty()) return true;
    // O_NONBLOCK: a FIFO in the file's place must not hold the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        if (!EntryExists(path)) return true;
        if (error) *error = Failure("reading", path, why);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = "reading " + path + ": not a regular file";
        return false;
    }
    std::string text(kMaxSettingsFileBytes, '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int why = errno;
            ::close(fd);
            if (error) *error = Failure("reading", path, why);
            return false;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    text.resize(done);
    document = ParseSettingsFile(text);
    return true;
}

void SleepMs(int ms) {
    timespec t{0, long(ms) * 1000000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// The store's lock: an fcntl record lock, which the kernel lets go when its process ends however
// it ends, and which a forked child never holds. Not held when the directory does not exist yet
// (nothing to guard), when the lock file cannot be made, or when another program keeps the lock
// past kLockWaitMs.
class StoreLock {
  public:
    explicit StoreLock(const std::string& directory) {
        if (directory.empty()) return;
        const std::string path = directory + std::string(kLockName);
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
        flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        for (int waited = 0;; waited += 10) {
            if (::fcntl(fd_, F_SETLK, &lock) == 0) {
                held_ = true;
                return;
            }
            if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || waited >= kLockWaitMs) return;
            SleepMs(10);
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    }
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};

// True for the name mkostemp gives our temporary file: the file's name, '.', six letters or
// digits.
bool IsTemporaryName(std::string_view name) {
    const std::string prefix = std::string(kFileName) + '.';
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes the temporary files a writer killed mid-save left in `directory`. Only with the store's
// lock held: every writer holds it while its own temporary file exists, so none of these is in
// use. Only regular files of our own user go; nothing is followed.
void RemoveStaleTemporaryFiles(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        if (!IsTemporaryName(d->d_name)) continue;
        struct stat st;
        if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(dfd, d->d_name, 0);
    }
    ::closedir(dir);
}

// Writes the document, with the changes just made in it. A file is never written larger than a
// reader takes whole. `locked`: the store's lock is held.
SettingsCommit SaveDocument(const SettingsDocument& document, const std::vector<Change>& changes,
                            bool locked) {
    const auto failed = [](std::string detail) {
        return SettingsCommit{SettingsSaved::Failed, std::move(detail)};
    };
    const std::string path = SettingsFilePath();
    if (path.empty()) return failed("no home directory to keep the settings in");
    std::string text = FormatSettingsFile(document);
    if (text.size() > kMaxSettingsFileBytes) text = FormatSettingsFile(WithinBound(document, changes));
    if (text.size() > kMaxSettingsFileBytes) return failed("the settings do not fit the file's bound");
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    if (!MakeDirectoryChain(directory)) return failed(Failure("making", directory, errno));
    if (locked) RemoveStaleTemporaryFiles(directory);

    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failed(Failure("creating", path + ".XXXXXX", errno));
    std::string detail;
    size_t done = 0;
    while (detail.empty() && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            detail = Failure("writing", temp, errno);
        else if (n == 0)
            detail = "writing " + temp + ": nothing was written";
        else
            done += size_t(n);
    }
    if (detail.empty() && ::fchmod(fd, 0600) != 0) detail = Failure("protecting", temp, errno);
    if (detail.empty() && ::fsync(fd) != 0) detail = Failure("flushing", temp, errno);
    if (::close(fd) != 0 && detail.empty()) detail = Failure("writing", temp, errno);
    if (detail.empty() && !RenameFile(temp, path)) detail = Failure("replacing", path, errno);
    if (!detail.empty()) {
        ::unlink(temp.c_str());
        return failed(std::move(detail));
    }
    // The new file is in place; a failed flush only weakens its durability.
    if (!SyncDirectory(directory)) return {SettingsSaved::NotFlushed, Failure("flushing", directory, errno)};
    return {SettingsSaved::Saved, {}};
}

}  // namespace

// --- SettingsBatch ------------------------------------------------------------------------------

struct SettingsBatch::State {
    explicit State(const std::string& directory)
        : lock(IsDirectoryFollowingLinks(directory) ? directory : "") {}
    StoreLock lock;
    SettingsDocument document;
    bool readable = true;  // false: the file is there but cannot be read, and nothing may replace it
    std::string readError;
    std::vector<Change> changes;
};

namespace {
SettingsBatch::State* activeBatch = nullptr;
}  // namespace

SettingsBatch::SettingsBatch() : state_(nullptr) {
    if (activeBatch) return;  // joins the open one
    const std::string path = SettingsFilePath();
    state_ = new State(path.substr(0, path.rfind('/') + 1));
    state_->readable = LoadDocument(state_->document, &state_->readError);
    activeBatch = state_;
}

SettingsBatch::~SettingsBatch() {
    if (!state_) return;
    activeBatch = nullptr;
    delete state_;
}

SettingsCommit SettingsBatch::Commit() {
    if (!state_) return {};
    if (!state_->readable) return {SettingsSaved::Failed, state_->readError};
    if (state_->changes.empty()) return {};
    const SettingsCommit commit = SaveDocument(state_->document, state_->changes, state_->lock.held());
    state_->changes.clear();
    return commit;
}

namespace {

// The document a key reads: the open batch's, or the file as it is now.
SettingsDocument& CurrentDocument(SettingsDocument& scratch) {
    if (activeBatch) return activeBatch->document;
    LoadDocument(scratch);
    return scratch;
}

bool Saved(const SettingsCommit& commit) {
    return commit.outcome == SettingsSaved::Saved || commit.outcome == SettingsSaved::NotFlushed;
}

}  // namespace

bool ValidSettingsName(std::string_view name, bool keyPath) {
    if (name.empty() || name.size() > kMaxSettingsNameBytes) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        if (c < 0x20 || c > 0x7e) return false;
        if (c == '[' || c == ']') return false;
        if (!keyPath && (c == '=' || c == '#')) return false;
    }
    return true;
}

SettingsDocument ParseSettingsFile(std::string_view text) {
    SettingsDocument document;
    if (text.size() > kMaxSettingsFileBytes) text = text.substr(0, kMaxSettingsFileBytes);
    // Editors that mark UTF-8 put this before the first line, which would then not parse.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    SettingsKeyRecord* key = nullptr;
    size_t start = 0;
    // Only lines ended by a line feed count: a cut line never reads as a shorter value.
    for (size_t end = text.find('\n'); end != std::string_view::npos;
         start = end + 1, end = text.find('\n', start)) {
        const std::string_view raw = text.substr(start, end - start);
        if (raw.find('\0') != std::string_view::npos) continue;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            key = nullptr;
            if (line.back() != ']') continue;
            const std::string_view path = line.substr(1, line.size() - 2);
            if (!ValidSettingsName(path, true)) continue;
            key = FindKey(document, path);
            if (!key) key = &document.keys.emplace_back(SettingsKeyRecord{std::string(path), {}});
            continue;
        }
        SettingsValue value;
        if (!key || !ParseValueLine(line, value)) continue;
        if (SettingsValue* existing = FindValue(*key, value.name))
            *existing = std::move(value);
        else
            key->values.push_back(std::move(value));
    }
    return document;
}

std::string FormatSettingsFile(const SettingsDocument& document) {
    std::string text(kHeading);
    for (const SettingsKeyRecord& key : document.keys) {
        text += KeyLines(key);
        for (const SettingsValue& value : key.values)
            text += ValueLine(value);
    }
    return text;
}

std::string SettingsFilePath() {
    const std::string base = DataDirectory();
    if (base.empty()) return {};
    return base + std::string(kSubdirectory) + std::string(kFileName);
}

// --- SettingsKey ----------------------------------------------------------------------------------

bool SettingsKey::Open(std::string_view path, KeyAccess access) {
    Close();
    SettingsDocument scratch;
    if (!FindKey(CurrentDocument(scratch), path)) return false;
    path_ = std::string(path);
    open_ = true;
    writable_ = access == KeyAccess::Write;
    return true;
}

bool SettingsKey::Create(std::string_view path) {
    Close();
    if (!ValidSettingsName(path, true)) return false;
    SettingsBatch own;  // joins the caller's batch when one is open
    SettingsBatch::State& batch = *activeBatch;
    if (!batch.readable) return false;
    if (!FindKey(batch.document, path)) {
        batch.document.keys.push_back(SettingsKeyRecord{std::string(path), {}});
        batch.changes.push_back({std::string(path), {}});
        if (own.state_ && !Saved(own.Commit())) return false;
    }
    path_ = std::string(path);
    open_ = true;
    writable_ = true;
    return true;
}

bool SettingsKey::Read(std::string_view name, uint8_t* buffer, size_t* size, uint32_t* type) const {
    if (!open_ || !size) return false;
    SettingsDocument scratch;
    SettingsKeyRecord* key = FindKey(CurrentDocument(scratch), path_);
    if (!key) return false;
    const SettingsValue* value = FindValue(*key, name);
    if (!value || value->data.size() > *size || (!buffer && !value->data.empty())) return false;
    if (!value->data.empty()) std::memcpy(buffer, value->data.data(), value->data.size());
    *size = value->data.size();
    if (type) *type = value->type;
    return true;
}

bool SettingsKey::Write(std::string_view name, uint32_t type, const uint8_t* data, size_t size) {
    if (!open_ || !writable_ || !ValidSettingsName(name, false) || size > kMaxSettingsValueBytes)
        return false;
    if (size > 0 && !data) return false;
    SettingsBatch own;  // joins the caller's batch when one is open
    SettingsBatch::State& batch = *activeBatch;
    if (!batch.readable) return false;
    SettingsKeyRecord* key = FindKey(batch.document, path_);
    if (!key) return false;
    SettingsValue value{std::string(name), type, std::vector<uint8_t>(data, data + size)};
    if (SettingsValue* existing = FindValue(*key, name))
        *existing = std::move(value);
    else
        key->values.push_back(std::move(value));
    batch.changes.push_back({path_, std::string(name)});
    return !own.state_ || Saved(own.Commit());
}

void SettingsKey::Close() {
    open_ = false;
    writable_ = false;
    path_.clear();
}

}  // namespace bonko::platform
