// The front end's preferences file: read whole, kept line by line, replaced atomically.
#include "shell/preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace bonko {
namespace {

// Holds preferences as an ordered list of lines, each with its raw text beside the key and value
// split from it, and moves that list to and from disk. Loading reads a bounded amount, hands it to
// Parse, and turns a failure at any step into an empty set. Lookups and changes go through the
// parsed keys, while Text joins the raw lines, so what was not changed is written back as it
// stood. Saving writes that text to a temporary file and renames it over the target only once all
// of it is flushed and closed.
constexpr char kSubPath[] = "bonko/preferences.ini";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A key passes only if Parse would read it back as the same key: Parse trims blanks, cuts at the
// first '=' and skips lines starting with '#' or ';'. The test for empty comes first because
// front() needs a character.
bool ValidKey(std::string_view key) {
    return !key.empty() && key == Trim(key) && key.front() != '#' && key.front() != ';' &&
           key.find_first_of("=\n\r") == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

// '=' is allowed here, since Parse cuts at the first one only: "a=b=c" gives the key "a" and the
// value "b=c".
bool ValidValue(std::string_view value) {
    return value.find_first_of("\n\r") == std::string_view::npos &&
           value.find('\0') == std::string_view::npos;
}

// Why the last call failed, for a line on stderr.
std::string Failure(const char* doing, const std::string& path) {
    // Reads errno as it stands now, so call it before any other system call, such as closing or
    // deleting the file, can change it.
    return std::string(doing) + ' ' + path + ": " + std::strerror(errno);
}

// Makes the missing folders above `path`. An existing one (a link to a folder too) is left as it
// is; whatever cannot be made shows when the file is created.
void MakeFoldersAbove(const std::string& path) {
    // Starting at 1 skips the root's own slash. "/home/u/x.ini" tries "/home", then "/home/u",
    // parents first; the file's name is never made a folder.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        (void)platform::MakeDirectory(path.substr(0, slash));
}

}  // namespace

const Preferences::Line* Preferences::Find(std::string_view key) const {
    // With a key on two lines the first one counts. Set changes that same line, so Get sees the
    // new value.
    for (const Line& line : lines_)
        if (!line.key.empty() && line.key == key) return &line;
    return nullptr;
}

std::string Preferences::Get(std::string_view key, std::string_view fallback) const {
    const Line* line = Find(key);
    return line ? line->value : std::string(fallback);
}

bool Preferences::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

bool Preferences::Set(std::string_view key, std::string_view value) {
    if (!ValidKey(key) || !ValidValue(value)) return false;
    const std::string text = std::string(key) + '=' + std::string(value);
    for (Line& line : lines_)
        if (line.key == key) {
            // An equal value leaves the line alone, so "a = 1" keeps its spacing and Text() stays
            // the same, which tells a caller that there is nothing to save.
            if (line.value != value) line = {text, std::string(key), std::string(value)};
            return true;
        }
    lines_.push_back({text, std::string(key), std::string(value)});
    return true;
}

// Each line gets a '\n', also a last one that was read without it, and "\r\n" comes back as '\n'.
std::string Preferences::Text() const {
    std::string text;
    for (const Line& line : lines_)
        text += line.text + '\n';
    return text;
}

bool Preferences::Parse(std::string_view text) {
    lines_.clear();
    if (text.size() > kMaxPreferencesBytes || text.find('\0') != std::string_view::npos) return false;
    // Filled apart from lines_ and moved in at the end, so a bad line halfway through leaves no
    // partial set behind.
    std::vector<Line> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // The break goes with its line, so "a=1\n" gives one line and not a blank second one.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string_view bare = Trim(raw);
        Line line{std::string(raw), {}, {}};
        if (!bare.empty() && bare.front() != '#' && bare.front() != ';') {
            // "  window.x = 5 " gives the key "window.x" and the value "5", while the line's text
            // keeps its blanks.
            const size_t equals = bare.find('=');
            if (equals == std::string_view::npos) return false;
            const std::string_view key = Trim(bare.substr(0, equals));
            // Catches a line such as "=5", whose key is empty.
            if (!ValidKey(key)) return false;
            line.key = std::string(key);
            line.value = std::string(Trim(bare.substr(equals + 1)));
        }
        lines.push_back(std::move(line));
    }
    lines_ = std::move(lines);
    return true;
}

std::string PreferencesPath() {
    // Without a directory the path stays empty, which LoadPreferences takes as no preferences and
    // SavePreferences refuses.
    const std::string directory = platform::UserDirectory("XDG_CONFIG_HOME", "/.config/");
    return directory.empty() ? directory : directory + kSubPath;
}

Preferences LoadPreferences(const std::string& path) {
    Preferences preferences;
    if (path.empty() || !platform::EntryExists(path)) return preferences;
    const auto damaged = [&](const std::string& why) {
        // Once a process: the front end reads the file more than once (at the start, at the end,
        // from an exit handler: hence a string that is never destroyed).
        static std::string& said = *new std::string;
        if (said != path)
            std::fprintf(stderr, "BONKO: the preferences in %s are ignored (%s)\n", path.c_str(),
                         why.c_str());
        said = path;
        return Preferences{};
    };
    platform::File file;
    // Tested before opening, as opening a named pipe for reading can wait for a writer.
    if (!platform::IsRegularFile(path)) return damaged("not a regular file");
    if (!file.OpenForReading(path)) return damaged(std::strerror(errno));
    // One byte more than the bound tells a file that is too long.
    std::string text(kMaxPreferencesBytes + 1, '\0');
    size_t got = 0;
    // A read may return less than asked for, so it goes on until the end of the file or a full
    // buffer.
    while (got < text.size()) {
        const int64_t n = file.Read(text.data() + got, text.size() - got);
        if (n < 0) return damaged(std::strerror(errno));
        if (n == 0) break;
        got += size_t(n);
    }
    // Cuts off the unused zero bytes, which Parse would otherwise reject as NULs.
    text.resize(got);
    if (got > kMaxPreferencesBytes)
        return damaged("longer than " + std::to_string(kMaxPreferencesBytes) + " bytes");
    if (!preferences.Parse(text)) return damaged("not one key=value a line");
    return preferences;
}

bool SavePreferences(const std::string& path, const Preferences& preferences) {
    const auto failed = [&](const std::string& why) {
        std::fprintf(stderr, "BONKO: the preferences could not be saved: %s\n", why.c_str());
        return false;
    };
    if (path.empty() || path.back() == '/') return failed("no file to keep them in");
    MakeFoldersAbove(path);
    const std::string text = preferences.Text();
    platform::File file;
    std::string temp;
    // Being in the same directory keeps the temporary file on the same file system, which the
    // rename needs.
    if (!file.CreateBeside(path, false, &temp)) return failed(Failure("creating a file beside", path));
    std::string why;
    if (!file.Write(text.data(), text.size()))
        why = Failure("writing", temp);
    else if (!file.Sync())
        why = Failure("flushing", temp);
    // Closes after a failed write too, but keeps the first reason. A close can itself report a
    // late write error.
    if (!file.Close() && why.empty()) why = Failure("writing", temp);
    // Runs only when nothing failed before, so an incomplete file never takes the old one's place.
    if (why.empty() && !platform::RenameFile(temp, path)) why = Failure("replacing", path);
    if (!why.empty()) {
        platform::DeleteFile(temp);
        return failed(why);
    }
    // In place; a failed flush of the folder only weakens how long it lasts.
    (void)platform::SyncDirectory(path.substr(0, path.rfind('/') + 1));
    return true;
}

}  // namespace bonko
