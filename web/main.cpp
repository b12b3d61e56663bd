// The game in a page: the entry sequence over the browser backend, as the desktop's entry. The
// page passes --record FILE to write the play as a play script (the desktop's format), which it
// offers for download, --play FILE to show a recording, --captions to show what the voices say. The settings
// file is written through to the browser's storage when the game has ended, and also when the tab is hidden
// (a phone may end a hidden tab without telling it). The test site's program adds the hooks of
// web/testing/hooks.cpp.
#include <cstdio>
#include <string>

#include <emscripten/emscripten.h>

#include "game/game.h"
#include "game/game_entry.h"
#include "game/process.h"
#include "game/states.h"
#include "platform/settings_store.h"
#include "platform/web/web.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/entry.h"
#include "shell/frame_pump.h"
#include "shell/private_data.h"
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
    // The page keeps the screen awake while a day runs.
    if (m.message == platform::kMsgPaint) {
        const Game* game = RunningGame();
        web::KeepScreenAwake(game && IsDayScreen(game->state));
    }
    // A hidden tab may be ended without another word: what the settings hold is kept now.
    if (m.message == platform::kMsgHibernate && RunningGame() && !Replaying()) {
        SaveSettings(static_cast<Game*>(theApp)->settingsTarget());
        PersistSettings();
    }
}

}  // namespace
}  // namespace bonko

// The captions' switch under the canvas, and the caption as text for the page's live region.
extern "C" EMSCRIPTEN_KEEPALIVE void bonko_web_set_captions(int on) {
    bonko::gameProcess.captionsShown = on != 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* bonko_web_caption() {
    static std::string text;
    text = bonko::ShownCaption();
    return text.c_str();
}

int main(int argc, char** argv) {
    using namespace bonko;
    GameOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--record" && i + 1 < argc) {
            options.record = argv[++i];
        } else if (a == "--play" && i + 1 < argc) {
            options.play = argv[++i];
        } else if (a == "--captions") {
            options.captions = true;
        } else if (a == "--show-fps") {
            options.showFrameRate = true;
        }
    }
    // A replay's settings are a fresh directory's: the player's stored ones are neither read nor
    // written.
    if (!options.play.empty() && !UsePrivateDataDir("bonko")) options.play.clear();
    auto services = GameEntryServices(options);
    if (!services && !options.play.empty()) {
        // Not a recording (said on the console): the page says so, and there is nothing to play.
        web::ProgramEnded(kExitInitFailed);
        return kExitInitFailed;
    }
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
    if (!Replaying()) PersistSettings();
    web::ProgramEnded(code);
    return code;
}
