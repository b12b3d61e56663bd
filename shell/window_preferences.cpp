// The desktop window's placement kept in the front end's preferences.
#include "shell/window_preferences.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace bonko {
namespace {

// Side lengths and corners beyond these are no window's.
constexpr int kMaxSide = 65535;

// The whole text must be one decimal number within low..high. "12px" fails because parsing stops
// at 'p'; " 5" and "+5" fail because from_chars takes neither a blank nor a plus; a number too
// large for int fails through ec.
std::optional<int> Number(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The file SaveAtExit writes to, and whether that handler is registered and still has its work to
// do.
std::string savedPath;
bool remembering = false;

void SaveAtExit() {
    if (!remembering) return;
    remembering = false;
    const platform::WindowPlacement now = platform::GetWindowPlacement();
    // If no window was made there is no placement to keep, and the file stays as it is.
    if (!now.made) return;
    // Read afresh instead of kept from the start, so that keys another program changed meanwhile
    // are not overwritten with old values.
    Preferences preferences = LoadPreferences(savedPath);
    const std::string before = preferences.Text();
    StorePlacement(now, preferences);
    if (preferences.Text() != before) SavePreferences(savedPath, preferences);
}

}  // namespace

// Sets `fit` for a number too: "3" gives fit = false and scale = 3. Choose takes a filled `fit` as
// the sign that a scale was chosen. On false, `choice` is unchanged.
bool ParseScale(const std::string& text, WindowChoice& choice) {
    if (text == "fit") {
        choice.fit = true;
        choice.scale = 0;
        return true;
    }
    const auto n = Number(text, 1, platform::kMaxWindowScale);
    if (!n) return false;
    choice.fit = false;
    choice.scale = *n;
    return true;
}

platform::WindowPlacement PlacementFromPreferences(const Preferences& preferences) {
    platform::WindowPlacement p;
    const auto get = [&](std::string_view key, int low, int high) -> std::optional<int> {
        if (!preferences.Has(key)) return std::nullopt;
        const std::string text = preferences.Get(key);
        const auto n = Number(text, low, high);
        if (!n)
            std::fprintf(stderr, "BONKO: the preference %.*s=%s is out of form and left out\n",
                         int(key.size()), key.data(), text.c_str());
        return n;
    };
    // "fit" is tested first, since the number check would report it as out of form.
    if (preferences.Get(kPrefWindowScale) == "fit")
        p.fit = true;
    else if (const auto scale = get(kPrefWindowScale, 1, platform::kMaxWindowScale))
        p.scale = *scale;
    if (const auto full = get(kPrefWindowFullScreen, 0, 1)) p.fullScreen = *full == 1;
    // Corners may be negative, as on a screen left of or above the main one; sides start at 1.
    const auto w = get(kPrefWindowWidth, 1, kMaxSide), h = get(kPrefWindowHeight, 1, kMaxSide);
    const auto x = get(kPrefWindowX, -kMaxSide, kMaxSide), y = get(kPrefWindowY, -kMaxSide, kMaxSide);
    // Half a size is dropped, and the corner counts only with a full size: width, x and y without
    // a height set nothing here.
    if (w && h) {
        p.width = *w;
        p.height = *h;
        if (x && y) {
            p.placed = true;
            p.x = *x;
            p.y = *y;
        }
    }
    return p;
}

// What the placement does not know (no scale, no size, not placed) leaves the stored keys as they
// were instead of clearing them.
void StorePlacement(const platform::WindowPlacement& p, Preferences& preferences) {
    if (p.fit)
        preferences.Set(kPrefWindowScale, "fit");
    else if (p.scale > 0)
        preferences.Set(kPrefWindowScale, std::to_string(p.scale));
    preferences.Set(kPrefWindowFullScreen, p.fullScreen ? "1" : "0");
    if (p.width > 0 && p.height > 0) {
        preferences.Set(kPrefWindowWidth, std::to_string(p.width));
        preferences.Set(kPrefWindowHeight, std::to_string(p.height));
    }
    if (p.placed) {
        preferences.Set(kPrefWindowX, std::to_string(p.x));
        preferences.Set(kPrefWindowY, std::to_string(p.y));
    }
}

platform::WindowPlacement Choose(platform::WindowPlacement p, const WindowChoice& choice) {
    // Asks whether a choice was made, not whether it is "fit": a chosen scale of 2 has fit = false
    // and still enters.
    if (choice.fit) {
        p.fit = *choice.fit;
        p.scale = choice.scale;
        // The size chosen now, not the one remembered; the place stays.
        p.width = p.height = 0;
    }
    if (choice.fullScreen) p.fullScreen = *choice.fullScreen;
    return p;
}

void StartWindowPreferences(const std::string& path, const WindowChoice& choice, bool remember) {
    const Preferences preferences = path.empty() ? Preferences{} : LoadPreferences(path);
    // The placement is applied even when nothing is to be remembered; `remember` governs only the
    // save at exit.
    platform::SetWindowPlacement(Choose(PlacementFromPreferences(preferences), choice));
    if (!remember || path.empty()) return;
    savedPath = path;
    // A second call changes the path but does not register the handler again, so one save goes to
    // the latest path.
    if (!remembering) {
        remembering = true;
        std::atexit(SaveAtExit);
    }
}

}  // namespace bonko
