// The game in a page: the entry sequence over the browser backend, as the desktop's entry. The
// page passes --record FILE to write the play as a play script (the desktop's format), which it
// offers for download. The settings file is written through to the browser's storage when the
// game has ended, and also when the tab is hidden (a phone may end a hidden tab without telling
// it). Below, the page's test and benchmark hooks.
#include <cstdio>
#include <string>

#include <emscripten/emscripten.h>

#include "game/game.h"
#include "game/game_entry.h"
#include "game/process.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/web/web.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/entry.h"
#include "shell/frame_pump.h"
#include "shell/settings.h"

namespace bonko {
namespace {

// Where the page puts the game directory's files, beside a stand-in for the executable (the mark
// the install search looks for).
constexpr const char* kInstallDirectory = "/game/";

void PersistSettings() {
    const std::string path = platform::SettingsFilePath();
    if (!path.empty() && !web::PersistFile(path))
        std::fprintf(stderr, "BONKO: the settings could not be kept\n");
}

void ObserveMessage(const platform::Message& m, void* context) {
    RecordMessage(m, context);
    // A hidden tab may be ended without another word: what the settings hold is kept now.
    if (m.message == platform::kMsgHibernate && RunningGame()) {
        SaveSettings(static_cast<Game*>(theApp)->settingsTarget());
        PersistSettings();
    }
}

}  // namespace
}  // namespace bonko

// The page's test hooks: a few values of the game's state under bonko-sim's names, as JSON ("{}"
// when there is no game), and where a tap would hit a character of a kind (CharacterKind's value)
// now: x | y << 16, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bonko_web_state() {
    using namespace bonko;
    static char text[256];
    const Game* game = RunningGame();
    if (!game) return "{}";
    const std::string state(GameStateName(game->state));
    std::snprintf(text, sizeof text,
                  "{\"state\":\"%s\",\"level\":%d,\"score\":%d,\"highScore\":%d,\"musicEnabled\":%s,"
                  "\"soundEnabled\":%s,\"tick\":%u}",
                  state.c_str(), int(game->level), int(game->score), int(game->highScore),
                  musicEnabled ? "true" : "false", soundEnabled ? "true" : "false",
                  unsigned(platform::TickCount()));
    return text;
}

// The tap hook: the middle of the visible part of the lowest slot whose character is of `kind` and
// takes a tap there now (the game's own rule), as bonko-sim's taps choose it.
extern "C" EMSCRIPTEN_KEEPALIVE int bonko_web_tap_for(int kind) {
    using namespace bonko;
    const Game* game = RunningGame();
    if (!game || kind < 0 || kind > 3) return -1;
    for (const Character& c : game->characters) {
        const int16_t x = int16_t(c.x + SlotSize / 2), y = int16_t(c.y + (c.offset + SlotSize) / 2);
        if (c.kind == CharacterKind(kind) && c.TakesTapAt(x, y))
            return int(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16);
    }
    return -1;
}

// The benchmark's frame: plays `frames` paints of 16 ms each at once, as the frame pump does them
// (update, render, the display's end of frame), and answers the milliseconds they took.
extern "C" EMSCRIPTEN_KEEPALIVE double bonko_web_bench_frames(int frames) {
    using namespace bonko;
    if (!theApp) return -1;
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i) {
        web::SkipTime(16);
        framePump.OnPaint(theApp);
    }
    return emscripten_get_now() - start;
}

int main(int argc, char** argv) {
    using namespace bonko;
    GameOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--record" && i + 1 < argc) {
            options.record = argv[++i];
        } else if (a == "--show-fps") {
            options.showFrameRate = true;
        }
    }
    auto services = GameEntryServices(options);
    if (!services) {
        // The recording cannot be written: the game is played all the same.
        options.record.clear();
        services = GameEntryServices(options);
    }
    platform::SetMessageObserver(ObserveMessage, nullptr);
    services->installSearch.root = kInstallDirectory;
    services->installSearch.firstDirectory = kInstallDirectory;
    const int code = RunEntry(*services, 1);
    // The destroy handling has just saved the settings.
    PersistSettings();
    web::ProgramEnded(code);
    return code;
}
