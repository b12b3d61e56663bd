// The settings file's format: text in, keys and values out, and back; no file system.
#include "platform/posix/settings_format.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace bonko::platform {
namespace {

constexpr std::string_view kNumberTag = "number";
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// A carriage return is dropped only at the end, so files with CRLF line ends read the same.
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

// Ten digits are the length of 4294967295, and from_chars refuses what overflows beyond it. The
// whole text must be digits: "12x" fails even though `out` may already hold 12.
bool ParseUnsigned(std::string_view s, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "NAME = TYPE:HEX" or "NAME = number:DECIMAL"; false when any part is out of form.
bool ParseValueLine(std::string_view line, SettingsValue& value) {
    // The first '=' splits the line, which is sound because a value name may not contain one.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view rest = Trim(line.substr(equals + 1));
    if (!ValidSettingsName(name, false)) return false;
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    // The tag is not trimmed, so a space before the colon makes the line fail.
    const std::string_view tag = rest.substr(0, colon);
    const std::string_view data = rest.substr(colon + 1);
    value.name = std::string(name);
    // `value` is filled along the way, so after false it may be half set and must be dropped.
    value.data.clear();
    if (tag == kNumberTag) {
        uint32_t number;
        if (!ParseUnsigned(data, number)) return false;
        value.type = kSettingsNumber;
        // Stored lowest byte first: number:258 becomes the bytes 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            value.data.push_back(uint8_t(number >> (8 * i)));
        return true;
    }
    if (!ParseUnsigned(tag, value.type)) return false;
    // Two digits make a byte, so an odd count is out of form. No digits at all is a valid, empty
    // value.
    if (data.size() % 2 != 0 || data.size() / 2 > kMaxSettingsValueBytes) return false;
    value.data.reserve(data.size() / 2);
    for (size_t i = 0; i < data.size(); i += 2) {
        const int hi = HexDigit(data[i]), lo = HexDigit(data[i + 1]);
        if (hi < 0 || lo < 0) return false;
        value.data.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

// The blank line and heading that open a key in the file.
std::string KeyLines(const SettingsKeyRecord& key) {
    // WithinBound measures with this and ValueLine, and FormatSettingsFile writes with them, so
    // the counted size matches the written one.
    return "\n[" + key.path + "]\n";
}

// The inverse of ParseValueLine. A number whose data is not exactly four bytes takes the hex form,
// so its bytes survive unchanged.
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

}  // namespace

// Folds only a to z, independent of the locale; other bytes must match exactly.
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

// The pointer leads into `document.keys`, so don't keep it across a change to that list.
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

// In hex a value takes two characters a byte. The sum adds a key path and a value name of full
// length and 128 bytes for the rest, so one largest changed value fits in a file.
static_assert(2 * kMaxSettingsValueBytes + 2 * kMaxSettingsNameBytes + 128 < kMaxSettingsFileBytes);
// Picks what to keep when the document is too large: changed keys first, and changed values first
// within them, then the others in their old order until the bound is met. `document` itself stays
// as it is.
SettingsDocument WithinBound(const SettingsDocument& document, const std::vector<SettingsChange>& changes) {
    // Ranks an item before the others: its place, or -1 for a changed key or value.
    auto rank = [](bool changed, size_t place) { return changed ? -1 : std::ptrdiff_t(place); };
    auto changedKey = [&](std::string_view path) {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const SettingsChange& c) { return EqualsIgnoringCase(c.keyPath, path); });
    };
    auto changedValue = [&](std::string_view path, std::string_view name) {
        return std::any_of(changes.begin(), changes.end(), [&](const SettingsChange& c) {
            return EqualsIgnoringCase(c.keyPath, path) && EqualsIgnoringCase(c.valueName, name);
        });
    };
    std::vector<std::pair<std::ptrdiff_t, const SettingsKeyRecord*>> keys;
    for (size_t k = 0; k < document.keys.size(); ++k)
        keys.emplace_back(rank(changedKey(document.keys[k].path), k), &document.keys[k]);
    // Stability matters because all changed keys share rank -1 and should keep their order. Keys
    // A, B, C with C changed rank 0, 1, -1 and come out as C, A, B.
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });

    SettingsDocument out;
    size_t size = kSettingsHeading.size();
    for (const auto& [keyRank, key] : keys) {
        size += KeyLines(*key).size();
        // Stops at the first key whose heading does not fit; shorter ones after it are not tried.
        if (size > kMaxSettingsFileBytes) break;
        std::vector<std::pair<std::ptrdiff_t, const SettingsValue*>> values;
        // Values are compared with the changes only in a changed key; in the others they keep
        // their places.
        for (size_t v = 0; v < key->values.size(); ++v)
            values.emplace_back(rank(keyRank < 0 && changedValue(key->path, key->values[v].name), v),
                                &key->values[v]);
        std::stable_sort(values.begin(), values.end(), [](auto& a, auto& b) { return a.first < b.first; });
        SettingsKeyRecord& kept = out.keys.emplace_back(SettingsKeyRecord{key->path, {}});
        for (const auto& [valueRank, value] : values) {
            size += ValueLine(*value).size();
            // One value too many ends the whole selection, and its key stays with the values taken
            // so far, possibly none.
            if (size > kMaxSettingsFileBytes) return out;
            kept.values.push_back(*value);
        }
    }
    return out;
}

// Accepts just the names that come back unchanged from the file. Spaces at either end would be
// trimmed on reading, and brackets belong to headings.
bool ValidSettingsName(std::string_view name, bool keyPath) {
    if (name.empty() || name.size() > kMaxSettingsNameBytes) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        // Where char is signed, bytes above 0x7f are negative and fail the first test; where it is
        // unsigned, they fail the second.
        if (c < 0x20 || c > 0x7e) return false;
        if (c == '[' || c == ']') return false;
        // In a value line '=' would end the name early and a leading '#' would make it a comment;
        // inside a heading's brackets both are harmless.
        if (!keyPath && (c == '=' || c == '#')) return false;
    }
    return true;
}

// Never fails as a whole: a line out of form is skipped and the rest still counts.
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
            // Cleared before the heading is checked, so values under a malformed heading are
            // dropped and do not slip into the key above.
            key = nullptr;
            if (line.back() != ']') continue;
            // A lone "[" was dropped by the test before, so the length is at least 2 here; "[]"
            // gives an empty path, which is refused.
            const std::string_view path = line.substr(1, line.size() - 2);
            if (!ValidSettingsName(path, true)) continue;
            // A heading that appears again, in whatever case, continues the first key of that
            // path.
            key = FindKey(document, path);
            if (!key) key = &document.keys.emplace_back(SettingsKeyRecord{std::string(path), {}});
            continue;
        }
        SettingsValue value;
        if (!key || !ParseValueLine(line, value)) continue;
        // The last of several equal names wins, with its own spelling, but takes the place of the
        // first.
        if (SettingsValue* existing = FindValue(*key, value.name))
            *existing = std::move(value);
        else
            key->values.push_back(std::move(value));
    }
    return document;
}

// Writes only what the document holds, so comments and skipped lines of a file that was read do
// not come back. The size is not checked here; the caller compares it with the bound.
std::string FormatSettingsFile(const SettingsDocument& document) {
    std::string text(kSettingsHeading);
    for (const SettingsKeyRecord& key : document.keys) {
        text += KeyLines(key);
        for (const SettingsValue& value : key.values)
            text += ValueLine(value);
    }
    return text;
}

}  // namespace bonko::platform
