// The game in a page: the entry sequence over the browser backend. The page passes
// --record FILE to write the play as a bonko-sim script (start tick, every frame's milliseconds,
// every input message in the frame that handled it), which it offers for download; the desktop's
// --record writes the same. The settings file is written through to the browser's storage after
// each save, and also when the tab is hidden (a phone may end a hidden tab without telling it).
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include <emscripten/emscripten.h>

#include "game/game.h"
#include "game/game_entry.h"
#include "game/records.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/web/web.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/entry.h"
#include "shell/frame_pump.h"
#include "shell/settings.h"
#include "tools/sim/player.h"

namespace bonko {
namespace {

// Where the page puts the game directory's files, beside a stand-in for the executable (the mark
// the install search looks for).
constexpr const char* kInstallDirectory = "/game/";

// Writes the script line by line, flushed at once (the page reads the file while it grows).
class Recorder {
  public:
    bool Open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) return false;
        std::fputs("# A play recorded in a browser; replay: bonko-sim --install-dir DIR FILE\n", file_);
        std::fflush(file_);
        return true;
    }
    bool active() const { return file_ != nullptr; }
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

  private:
    std::FILE* file_ = nullptr;
};

void Recorder::Line(const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
    std::fflush(file_);
}

Recorder recorder;
GameOptions options;
double frameWorkMs = 0;  // update and render, for the benchmark

void PersistSettings() {
    const std::string path = platform::SettingsFilePath();
    if (!path.empty() && !web::PersistFile(path))
        std::fprintf(stderr, "BONKO: the settings could not be kept\n");
}

// The input messages the backend posts, as the script's commands (as the desktop records them).
void RecordMessage(const platform::Message& m) {
    using namespace platform;
    const int x = PointX(m.second), y = PointY(m.second);
    switch (m.message) {
        case kMsgStylusDown:
        case kMsgStylusUp:
        case kMsgAltStylusDown:
        case kMsgAltStylusUp:
            recorder.Line(
                "%s %s %d %d", m.message == kMsgStylusDown || m.message == kMsgStylusUp ? "pen" : "alt",
                m.message == kMsgStylusDown || m.message == kMsgAltStylusDown ? "down" : "up", x, y);
            break;
        case kMsgKeyDown:
        case kMsgKeyUp:
            recorder.Line("key %u %s%s", unsigned(m.first & 0xFFFF), m.message == kMsgKeyDown ? "down" : "up",
                          (m.second & kKeyCtrlDown) ? " ctrl" : "");
            break;
        case kMsgSetFocus:
            recorder.Line("focus gain");
            break;
        case kMsgKillFocus:
            recorder.Line("focus lose");
            break;
        case kMsgHibernate:
            recorder.Line("focus hibernate");
            break;
        case kMsgClose:
            recorder.Line("quit");
            break;
        default:
            break;
    }
}

void ObserveMessage(const platform::Message& m, void*) {
    RecordMessage(m);
    // A hidden tab may be ended without another word: what the settings hold is kept now.
    if (m.message == platform::kMsgHibernate && theApp) {
        SaveSettings(static_cast<Game*>(theApp)->settingsTarget());
        PersistSettings();
    }
}

// The game with the recorder's hooks around its own operations and the settings' write-through.
class WebGame final : public Game {
  public:
    bool init() override {
        // The tick the game seeds its generator with is the script's start tick.
        web::HoldTickCount(true);
        const uint32_t start = platform::TickCount();
        const bool ok = Game::init();
        web::HoldTickCount(false);
        if (recorder.active()) recorder.Line("start-tick %u", unsigned(start));
        return ok;
    }
    bool update(int32_t elapsedMs, float elapsedSeconds) override {
        recorder.Line("frame %d", int(elapsedMs));
        const double start = emscripten_get_now();
        const bool ok = Game::update(elapsedMs, elapsedSeconds);
        frameWorkMs += emscripten_get_now() - start;
        return ok;
    }
    bool render(Surface& backBuffer) override {
        const double start = emscripten_get_now();
        const bool ok = Game::render(backBuffer);
        frameWorkMs += emscripten_get_now() - start;
        return ok;
    }
    bool shutdown() override {
        // The destroy handling has just saved the settings.
        PersistSettings();
        recorder.Close();
        return Game::shutdown();
    }
};

Application* CreateWebGame() {
    auto* game = new (std::nothrow) WebGame;
    if (game) game->frameRateRequested = options.showFrameRate;
    return game;
}

}  // namespace
}  // namespace bonko

// The page's test hooks: a few values of the game's state under bonko-sim's names, as JSON ("{}"
// when there is no game), and where a tap would hit a character of a kind (CharacterKind's value) now: x | y
// << 16, or -1.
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

// Milliseconds the game has spent in update and render (the benchmark adds the display's part).
extern "C" EMSCRIPTEN_KEEPALIVE double bonko_web_frame_work_ms() {
    return bonko::frameWorkMs;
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

extern "C" EMSCRIPTEN_KEEPALIVE int bonko_web_tap_for(int kind) {
    const bonko::Game* game = bonko::RunningGame();
    if (!game || kind < 0 || kind > 3) return -1;
    const auto point = bonko::sim::TapForKind(*game, bonko::CharacterKind(kind));
    return point ? int(uint32_t(uint16_t(point->x)) | uint32_t(uint16_t(point->y)) << 16) : -1;
}

int main(int argc, char** argv) {
    using namespace bonko;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--record" && i + 1 < argc) {
            if (!recorder.Open(argv[++i])) std::fprintf(stderr, "BONKO: cannot record the play\n");
        } else if (a == "--show-fps") {
            options.showFrameRate = true;
        }
    }
    web::SetMessageObserver(ObserveMessage, nullptr);
    EntryServices services = GameEntryServices(options);
    services.createApp = CreateWebGame;
    services.installSearch = InstallSearch{kInstallDirectory, kInstallDirectory};
    const int code = RunEntry(services, 1);
    recorder.Close();
    web::ProgramEnded(code);
    return code;
}
