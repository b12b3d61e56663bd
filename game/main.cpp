// The game's entry: the command line's options, then the entry sequence over whichever backend
// the executable links. --record FILE writes the play as a play script; --dump-state FILE writes
// the game's state at the end as bonko-sim's print does, so that a replay can be held to the play;
// --play FILE shows a recorded play in the window. --scale, --fullscreen and --window choose how
// the window opens; what it ends as is remembered in the front end's preferences for the next run
// (never by a replay).
#include <cstdio>
#include <cstring>
#include <string>

#include "game/game_entry.h"
#include "shell/entry.h"
#include "shell/preferences.h"
#include "shell/private_data.h"
#include "shell/version.h"
#include "shell/window_preferences.h"

namespace {

constexpr const char* kUsage =
    "usage: bonko [--scale N|fit] [--fullscreen|--window] [--record FILE | --play FILE]\n"
    "             [--dump-state FILE] [--captions|--no-captions] [--show-fps] [--version] [--help]\n"
    "  --scale N|fit      open the window at N times the screen (the picture at whole multiples), or\n"
    "                     fit: the picture as large as the window or screen allows, drawn crisp\n"
    "  --fullscreen       start in full screen\n"
    "  --window           start in a window\n"
    "  --record FILE      write the play as a bonko-sim script\n"
    "  --play FILE        watch a recorded play: Space pauses, Right plays at 1x, 2x, 4x, Escape ends\n"
    "  --dump-state FILE  write the game's state at the end, as bonko-sim's print\n"
    "  --captions         show what the voices say (remembered for the next start)\n"
    "  --no-captions      show no captions (remembered too)\n"
    "  --show-fps         show the frame rate\n"
    "  --version          print the name and version\n"
    "  --help, -h         print this help\n"
    "In the menu, tapping the boss picture while he speaks clears the best score.\n";

// The exit status of a command line that is not understood.
constexpr int kUsageError = 64;

// Empty when the command line is understood; otherwise what is wrong with it.
std::string Parse(int argc, char** argv, bonko::GameOptions& o, bonko::WindowChoice& window) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--record" || a == "--dump-state" || a == "--play") {
            if (i + 1 >= argc) return a + " needs a FILE";
            (a == "--record" ? o.record : a == "--play" ? o.play : o.dumpState) = argv[++i];
        } else if (a == "--scale") {
            if (i + 1 >= argc)
                return "--scale needs N (1 to " + std::to_string(bonko::platform::kMaxWindowScale) +
                       ") or fit";
            if (!bonko::ParseScale(argv[++i], window))
                return "--scale takes N (1 to " + std::to_string(bonko::platform::kMaxWindowScale) +
                       ") or fit, not '" + argv[i] + "'";
        } else if (a == "--fullscreen" || a == "--window") {
            window.fullScreen = a == "--fullscreen";
        } else if (a == "--captions" || a == "--no-captions") {
            o.captions = a == "--captions";
        } else if (a == "--show-fps") {
            o.showFrameRate = true;
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option '" + a + "'";
        } else {
            return "unexpected argument '" + a + "'";
        }
    }
    if (!o.record.empty() && !o.play.empty()) return "--record and --play cannot go together";
    return {};
}

// The captions' choice: the command line's, remembered in the front end's preferences (except by a
// replay, which leaves the player's files alone), else the one remembered.
void ChooseCaptions(bonko::GameOptions& o) {
    const std::string path = bonko::PreferencesPath();
    if (path.empty()) return;
    bonko::Preferences preferences = bonko::LoadPreferences(path);
    const bool remembered = preferences.Get(bonko::kPrefCaptions, "0") == "1";
    if (!o.captions) {
        o.captions = remembered;
    } else if (*o.captions != remembered && o.play.empty()) {
        preferences.Set(bonko::kPrefCaptions, *o.captions ? "1" : "0");
        bonko::SavePreferences(path, preferences);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("bonko " BONKO_VERSION);
            return 0;
        }
    }
    bonko::GameOptions options;
    bonko::WindowChoice window;
    if (const std::string wrong = Parse(argc, argv, options, window); !wrong.empty()) {
        std::fprintf(stderr, "bonko: %s\n%s", wrong.c_str(), kUsage);
        return kUsageError;
    }
    ChooseCaptions(options);
    // A replay's start state is the recording's: the settings it finds are a fresh directory's,
    // and the player's own are neither read nor written.
    if (!options.play.empty() && !bonko::UsePrivateDataDir("bonko")) return kUsageError;
    const auto services = bonko::GameEntryServices(options);
    if (!services) return kUsageError;
    bonko::StartWindowPreferences(bonko::PreferencesPath(), window, options.play.empty());
    return bonko::RunEntry(*services, 1);
}
