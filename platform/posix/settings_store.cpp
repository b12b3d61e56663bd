// The settings store over one text file in the per-user data directory, replaced atomically.
#include "platform/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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

// The document cut to what the file may hold, for a file that grew past the bound (by hand or by
// another program). The key and value being written come first, then the rest in their order
// while they fit; what does not fit is lost, the price of an oversized file. The change itself
// always fits: a value line is far shorter than the bound.
static_assert(2 * kMaxSettingsValueBytes + 2 * kMaxSettingsNameBytes + 128 < kMaxSettingsFileBytes);
SettingsDocument WithinBound(const SettingsDocument& document, std::string_view keyPath,
                             std::string_view valueName) {
    // Ranks an item before the others: its place, or -1 for the changed key or value.
    auto rank = [](bool changed, size_t place) { return changed ? -1 : std::ptrdiff_t(place); };
    std::vector<std::pair<std::ptrdiff_t, const SettingsKeyRecord*>> keys;
    for (size_t k = 0; k < document.keys.size(); ++k)
        keys.emplace_back(rank(EqualsIgnoringCase(document.keys[k].path, keyPath), k), &document.keys[k]);
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });

    SettingsDocument out;
    size_t size = kHeading.size();
    for (const auto& [keyRank, key] : keys) {
        size += KeyLines(*key).size();
        if (size > kMaxSettingsFileBytes) break;
        std::vector<std::pair<std::ptrdiff_t, const SettingsValue*>> values;
        for (size_t v = 0; v < key->values.size(); ++v)
            values.emplace_back(rank(keyRank < 0 && EqualsIgnoringCase(key->values[v].name, valueName), v),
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

// False when a file is there but cannot be read: then nothing may replace it.
bool LoadDocument(SettingsDocument& document) {
    document = {};
    const std::string path = SettingsFilePath();
    File file;
    if (!file.OpenForReading(path)) return !EntryExists(path);
    std::string text(kMaxSettingsFileBytes, '\0');
    const int64_t n = file.Read(text.data(), text.size());
    if (n < 0) return false;
    text.resize(size_t(n));
    document = ParseSettingsFile(text);
    return true;
}

// Writes the document, the change to `keyPath` and `valueName` (empty: none) just made in it. A
// file is never written larger than a reader takes whole.
bool SaveDocument(const SettingsDocument& document, std::string_view keyPath, std::string_view valueName) {
    const std::string path = SettingsFilePath();
    if (path.empty()) return false;
    std::string text = FormatSettingsFile(document);
    if (text.size() > kMaxSettingsFileBytes)
        text = FormatSettingsFile(WithinBound(document, keyPath, valueName));
    if (text.size() > kMaxSettingsFileBytes) return false;
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    if (!MakeDirectoryChain(directory)) return false;

    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || !RenameFile(temp, path)) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectory(directory);  // the new file is in place; a failed flush only weakens durability
    return true;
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
    SettingsDocument document;
    LoadDocument(document);
    if (!FindKey(document, path)) return false;
    path_ = std::string(path);
    open_ = true;
    writable_ = access == KeyAccess::Write;
    return true;
}

bool SettingsKey::Create(std::string_view path) {
    Close();
    if (!ValidSettingsName(path, true)) return false;
    SettingsDocument document;
    if (!LoadDocument(document)) return false;
    if (!FindKey(document, path)) {
        document.keys.push_back(SettingsKeyRecord{std::string(path), {}});
        if (!SaveDocument(document, path, {})) return false;
    }
    path_ = std::string(path);
    open_ = true;
    writable_ = true;
    return true;
}

bool SettingsKey::Read(std::string_view name, uint8_t* buffer, size_t* size, uint32_t* type) const {
    if (!open_ || !size) return false;
    SettingsDocument document;
    LoadDocument(document);
    SettingsKeyRecord* key = FindKey(document, path_);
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
    SettingsDocument document;
    if (!LoadDocument(document)) return false;
    SettingsKeyRecord* key = FindKey(document, path_);
    if (!key) return false;
    SettingsValue value{std::string(name), type, std::vector<uint8_t>(data, data + size)};
    if (SettingsValue* existing = FindValue(*key, name))
        *existing = std::move(value);
    else
        key->values.push_back(std::move(value));
    return SaveDocument(document, path_, name);
}

void SettingsKey::Close() {
    open_ = false;
    writable_ = false;
    path_.clear();
}

}  // namespace bonko::platform
