// The game on the desktop: the entry sequence over the SDL2 backend, with the command line's
// switches. --record FILE writes the play as a bonko-sim script (start tick, every frame's
// milliseconds, every input message in the frame that handled it); --dump-state FILE writes the
// game's state at the end as bonko-sim's print does, so that a replay can be held to the play.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "game/game.h"
#include "game/game_entry.h"
#include "platform/clock.h"
#include "platform/sdl/desktop.h"
#include "platform/window.h"
#include "shell/entry.h"
#include "tools/sim/state.h"

namespace bonko {
namespace {

constexpr const char* kUsage =
    "usage: bonko [--record FILE] [--dump-state FILE] [--show-fps]\n"
    "  --record FILE      write the play as a bonko-sim script\n"
    "  --dump-state FILE  write the game's state at the end, as bonko-sim's print\n"
    "  --show-fps         show the frame rate\n";

struct Options {
    GameOptions game;
    std::string record, dumpState;
};

// False for a command line that is not understood.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--record" || a == "--dump-state") && i + 1 < argc) {
            (a == "--record" ? o.record : o.dumpState) = argv[++i];
        } else if (a == "--show-fps") {
            o.game.showFrameRate = true;
        } else {
            return false;
        }
    }
    return true;
}

// Writes the script line by line, flushed at once, so that a play that ends in a crash still
// leaves everything up to it.
class Recorder {
  public:
    bool Open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) return false;
        std::fputs("# A play recorded by bonko --record; replay: bonko-sim --install-dir DIR FILE\n", file_);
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

Options options;
Recorder recorder;

// The input messages the backend posts, as the script's commands; everything else the program
// makes again by itself on replay.
void RecordMessage(const platform::Message& m, void*) {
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

void WriteState(const Game& game) {
    sim::Json state;
    sim::AddGameState(state, game);
    std::ofstream out(options.dumpState, std::ios::trunc);
    out << state.Dump() << '\n';
    if (!out) std::fprintf(stderr, "bonko: cannot write %s\n", options.dumpState.c_str());
}

// The game with the recorder's and the dump's hooks around its own operations.
class DesktopGame final : public Game {
  public:
    bool init() override {
        // The tick the game seeds its generator with is the script's start tick: held still so
        // that both read the same one.
        sdl::HoldTickCount(true);
        const uint32_t start = platform::TickCount();
        const bool ok = Game::init();
        sdl::HoldTickCount(false);
        if (recorder.active()) recorder.Line("start-tick %u", unsigned(start));
        return ok;
    }
    bool update(int32_t elapsedMs, float elapsedSeconds) override {
        // Exactly the milliseconds the frame pump measured; the inputs of this frame are above.
        recorder.Line("frame %d", int(elapsedMs));
        return Game::update(elapsedMs, elapsedSeconds);
    }
    bool shutdown() override {
        if (!options.dumpState.empty()) WriteState(*this);
        recorder.Close();
        return Game::shutdown();
    }
};

Application* CreateDesktopGame() {
    auto* game = new (std::nothrow) DesktopGame;
    if (game) game->frameRateRequested = options.game.showFrameRate;
    return game;
}

}  // namespace
}  // namespace bonko

int main(int argc, char** argv) {
    using namespace bonko;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (!Parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 64;
    }
    if (!options.record.empty()) {
        if (!recorder.Open(options.record)) {
            std::fprintf(stderr, "bonko: cannot write %s\n", options.record.c_str());
            return 64;
        }
        sdl::SetMessageObserver(RecordMessage, nullptr);
    }
    EntryServices services = GameEntryServices(options.game);
    services.createApp = CreateDesktopGame;
    return RunEntry(services, 1);
}
