// The game's side of the entry sequence: the one Game object, with the hooks of a recording, a
// state dump and the overlay around its own operations.
#include "game/game_entry.h"

#include <cstdio>
#include <new>

#include "game/assets.h"
#include "game/game.h"
#include "game/overlay.h"
#include "game/play_check.h"
#include "game/play_record.h"
#include "game/process.h"
#include "game/state_dump.h"
#include "graphics/presenter.h"
#include "platform/window.h"
#include "shell/process.h"

namespace bonko {
namespace {

GameOptions chosen;
play::Recorder recorder;

// The game as the front ends run it: writing its play and its state at the end when asked, with
// the overlay (captions) drawn over each picture it renders.
class FrontGame final : public Game {
  public:
    bool init() override {
        const bool ok = Game::init();
        // The files this play reads, hashed as they lie in the game directory the entry found.
        if (recorder.active()) recorder.Header(play::GameFiles(installDir));
        recorder.StartTick(seedTick());
        return ok;
    }
    bool update(int32_t elapsedMs, float elapsedSeconds) override {
        // Exactly the milliseconds the frame pump measured; the inputs of this frame are above.
        recorder.Frame(elapsedMs);
        const bool ok = Game::update(elapsedMs, elapsedSeconds);
        overlay_.Advance(elapsedMs);
        return ok;
    }
    bool render(Surface& backBuffer) override {
        overlay_.Undo(backBuffer);
        const bool ok = Game::render(backBuffer);
        // The check follows the whole frame: loading goes on in the drawing, and a replay looks
        // once the paint is over.
        if (recorder.checkDue()) recorder.Check(play::StateHash(*this));
        overlay_.Draw(backBuffer, ViewOrigin.x, ViewOrigin.y);
        return ok;
    }
    bool shutdown() override {
        if (!chosen.dumpState.empty()) WriteGameState(*this, chosen.dumpState);
        recorder.Close();
        return Game::shutdown();
    }

  private:
    Overlay overlay_;
};

Application* CreateGame() {
    Game* game = new (std::nothrow) FrontGame;
    if (game) game->frameRateRequested = chosen.showFrameRate;
    if (chosen.captions) gameProcess.captionsShown = *chosen.captions;
    return game;
}

SettingsTarget GameSettings(Application& app) {
    return static_cast<Game&>(app).settingsTarget();
}

}  // namespace

void RecordMessage(const platform::Message& message, void*) {
    recorder.Message(message);
}

std::optional<EntryServices> GameEntryServices(const GameOptions& options) {
    chosen = options;
    if (!options.record.empty()) {
        if (!recorder.Open(options.record)) {
            std::fprintf(stderr, "bonko: cannot write %s\n", options.record.c_str());
            return std::nullopt;
        }
        platform::SetMessageObserver(RecordMessage, nullptr);
    }
    EntryServices services;
    services.createApp = CreateGame;
    services.settingsOf = GameSettings;
    // Beside the archives the executable is the game's, whatever it has been renamed to.
    services.installSearch.gameFiles = {std::string(assets::kArtArchive), std::string(assets::kSoundArchive)};
    return services;
}

const Game* RunningGame() {
    return dynamic_cast<const Game*>(theApp);
}

}  // namespace bonko
