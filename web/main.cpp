// The game in a page: the entry sequence over the browser backend, as the desktop's entry. The
// page passes --record FILE to write the play as a play script (the desktop's format), which it
// offers for download, --play FILE to show a recording, --captions to show what the voices say. The settings
// file is written through to the browser's storage when the game has ended, and also when the tab is hidden
// (a phone may end a hidden tab without telling it). Below, the page's test and benchmark hooks.
#include <cstdio>
#include <memory>
#include <string>

#include <emscripten/emscripten.h>

#include "bench/typical_round.h"
#include "game/game.h"
#include "game/game_entry.h"
#include "game/process.h"
#include "game/states.h"
#include "graphics/presenter.h"
#include "platform/clock.h"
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

// The benchmark's frame: plays `frames` frames of the native frame benchmark's typical round
// (set up on the game in its main menu at the first call) as that benchmark plays them, with the page's
// present and end of frame, and answers the milliseconds they took; -1 without a loaded game.
extern "C" EMSCRIPTEN_KEEPALIVE double bonko_web_bench_frames(int frames) {
    using namespace bonko;
    static std::unique_ptr<bench::TypicalRound> round;
    // The round is set up from the menu, where every picture has been loaded.
    Game* game = dynamic_cast<Game*>(theApp);
    if (!game || (!round && game->state != GameState::MainMenu)) return -1;
    auto play = [](Game& g) {
        g.update(bench::kTypicalFrameMs, float(bench::kTypicalFrameMs) * 0.001f);
        Presenter(RenderHook{
            [](void* g, Surface& backBuffer) { return static_cast<Game*>(g)->render(backBuffer); }, &g});
    };
    if (!round) round = std::make_unique<bench::TypicalRound>(*game, play);
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i)
        round->Step();
    const double ms = emscripten_get_now() - start;
    return round->StillTypical() ? ms : -1;
}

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
