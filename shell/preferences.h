// The front end's own preferences (the window's size, place, scale and full screen, the captions):
// one key=value a line in the user's config directory, apart from the game's settings file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bonko {

// The file is at most this long; a longer one is taken as damaged.
inline constexpr size_t kMaxPreferencesBytes = 64 * 1024;

// The keys the front ends use.
inline constexpr std::string_view kPrefWindowWidth = "window.width";
inline constexpr std::string_view kPrefWindowHeight = "window.height";
inline constexpr std::string_view kPrefWindowX = "window.x";
inline constexpr std::string_view kPrefWindowY = "window.y";
inline constexpr std::string_view kPrefWindowScale = "window.scale";            // "1".."N" or "fit"
inline constexpr std::string_view kPrefWindowFullScreen = "window.fullscreen";  // "0" or "1"
inline constexpr std::string_view kPrefCaptions = "captions";                   // "0" or "1"

// The lines of the file in their order: comments, blank lines and keys nobody here knows are kept
// as they were, so that another front end's (or a newer version's) keys survive a save.
class Preferences {
  public:
    // The value of `key`, or `fallback` when the file has none.
    std::string Get(std::string_view key, std::string_view fallback = {}) const;
    // Sets `key` (in its place when it is there, else at the end). False, changing nothing, for a
    // key that is empty or holds '=', '#' at its start, a line break or surrounding blanks, or a
    // value with a line break.
    bool Set(std::string_view key, std::string_view value);
    bool Has(std::string_view key) const;
    bool empty() const { return lines_.empty(); }

    // The file's text: each line as it was read, a changed key as key=value.
    std::string Text() const;
    // The lines of `text`; false (leaving this empty) when it is no preferences file: too long, a
    // NUL byte, or a line that is neither blank, a comment ('#' or ';') nor key=value.
    bool Parse(std::string_view text);

  private:
    struct Line {
        std::string text;  // the line as read, without its line break
        std::string key;   // empty for a blank line or a comment
        std::string value;
    };
    const Line* Find(std::string_view key) const;
    std::vector<Line> lines_;
};

// $XDG_CONFIG_HOME/bonko/preferences.ini (a relative XDG_CONFIG_HOME is ignored, as the base
// directory rules say), else ~/.config/bonko/preferences.ini; empty when there is no home.
std::string PreferencesPath();

// The preferences in `path`: empty for a missing file, and for a damaged or unreadable one, which
// is said on stderr once a process.
Preferences LoadPreferences(const std::string& path);

// Replaces `path` with `preferences` whole (a temporary file beside it, flushed, then renamed), making
// its directory when missing. False, said on stderr, when it cannot; the old file is then as it was.
bool SavePreferences(const std::string& path, const Preferences& preferences);

}  // namespace bonko
