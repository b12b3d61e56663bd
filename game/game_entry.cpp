// The game's side of the entry sequence: the one Game object, with the hooks of a recording, a
// replay, a state dump and the overlay around its own operations.
#include "game/game_entry.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "game/assets.h"
#include "game/game.h"
#include "game/overlay.h"
#include "game/play_check.h"
#include "game/play_record.h"
#include "game/process.h"
#include "game/replay.h"
#include "game/state_dump.h"
#include "graphics/presenter.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "shell/main_window.h"
#include "shell/process.h"

namespace bonko {
namespace {

GameOptions chosen;
play::Recorder recorder;

// A replay in the window: the recording, where it has got to and its clock. The window's own
// input is the replay's (Space pauses, Right changes the speed, Escape ends); the game's input
// is the recording's alone, handed to the window procedure just before the frame that handled it.
struct Replay {
    play::Recording recording;
    size_t next = 0;  // the frame due next
    play::ReplayClock clock;
    std::string titleShown;

    bool ended() const { return next >= recording.frames.size(); }
    int32_t nextMs() const { return ended() ? 0 : recording.frames[next].ms; }
    std::string Title() const {
        std::string title(kWindowTitle);
        if (ended()) return title + ": the replay has ended";
        title += ": replay";
        if (clock.speed() > 1) title += " at " + std::to_string(clock.speed()) + "x";
        if (clock.paused()) title += ", paused";
        return title;
    }
    // The recording's header against this build and the game files found (said, not held
    // against the play: the checks tell whether it parts).
    void CheckHeader() const {
        if (!recording.version.empty() &&
            (recording.version != play::GameVersion() || recording.logic != play::LogicIdentity()))
            std::fprintf(stderr, "bonko: %s: recorded by bonko %s (logic %s); this is bonko %s (logic %s)\n",
                         chosen.play.c_str(), recording.version.c_str(), recording.logic.c_str(),
                         play::GameVersion(), play::LogicIdentity());
        for (const auto& [name, sha256] : recording.gameFiles) {
            const std::string here = play::FileSha256(installDir + name);
            if (here != sha256)
                std::fprintf(
                    stderr,
                    "bonko: %s: warning: the play was made with other game files: %s had SHA-256 %s, "
                    "the one in %s has %s\n",
                    chosen.play.c_str(), name.c_str(), sha256.c_str(), installDir.c_str(), here.c_str());
        }
    }
    // The checks of the frames played so far against the game's state; the first that fails is
    // said, the place the replay parted from the play.
    void CheckState(const Game& game) {
        for (; nextCheck < recording.checks.size() && recording.checks[nextCheck].frames <= next;
             ++nextCheck) {
            const play::ReplayCheck& check = recording.checks[nextCheck];
            if (check.frames < next || apart) continue;
            const std::string hash = play::StateHash(game);
            if (hash == check.hash) {
                lastHeld = check.frames;
                continue;
            }
            apart = true;
            std::fprintf(
                stderr,
                "bonko: %s: warning: the play went apart by frame %zu: the state is not the recorded "
                "one (%s, recorded %s); the last check that held was at frame %zu\n",
                chosen.play.c_str(), check.frames, hash.c_str(), check.hash.c_str(), lastHeld);
        }
    }
    size_t nextCheck = 0, lastHeld = 0;
    bool apart = false;

    void ShowTitle() {
        std::string title = Title();
        if (title == titleShown || !mainWindow) return;
        platform::SetWindowTitle(mainWindow, title);
        titleShown = std::move(title);
    }
};
std::unique_ptr<Replay> replay;

// At most this many recorded frames in one paint: a window that keeps its pace at 4x on a slow
// machine still answers its keys.
constexpr int kMostFramesPerPaint = 32;

// The window's own input during a replay: the replay's keys, nothing of it for the game.
bool ReplayFilter(const platform::Message& m, void*) {
    using namespace platform;
    switch (m.message) {
        case kMsgKeyDown: {
            const uint16_t code = uint16_t(m.first & 0xFFFF);
            if (code == kKeySpace) replay->clock.TogglePause();
            if (code == kKeyRight) replay->clock.NextSpeed();
            if (code == kKeyEscape && mainWindow) PostMessage(mainWindow, kMsgClose, 0, 0);
            replay->ShowTitle();
            return false;
        }
        case kMsgKeyUp:
        case kMsgStylusMove:
        case kMsgStylusDown:
        case kMsgStylusUp:
        case kMsgAltStylusDown:
        case kMsgAltStylusUp:
        case kMsgSetFocus:
        case kMsgKillFocus:
        case kMsgHibernate:
        case kMsgPadButtonDown:
        case kMsgPadButtonUp:
        case kMsgPadStick:
            return false;
        default:
            return true;
    }
}

// The game as the front ends run it: writing its play and its state at the end when asked,
// playing a recording when asked, with the overlay (captions, a replay's taps) drawn over each
// picture it renders.
class FrontGame final : public Game {
  public:
    bool init() override {
        const bool ok = Game::init();
        // The files this play reads, hashed as they lie in the game directory the entry found.
        if (recorder.active()) recorder.Header(play::GameFiles(installDir));
        if (replay) {
            translator.sendTaps = true;
            // A script without a start tick starts where bonko-sim starts one: at tick 0.
            seedFrom(replay->recording.startTick.value_or(0));
            replay->CheckHeader();
        }
        recorder.StartTick(seedTick());
        return ok;
    }
    bool update(int32_t elapsedMs, float elapsedSeconds) override {
        if (replay) return Replayed(elapsedMs);
        // Exactly the milliseconds the frame pump measured; the inputs of this frame are above.
        recorder.Frame(elapsedMs);
        const bool ok = Game::update(elapsedMs, elapsedSeconds);
        overlay_.Advance(elapsedMs);
        return ok;
    }
    bool render(Surface& backBuffer) override {
        overlay_.Undo(backBuffer);
        // A replay's paint that played no recorded frame draws nothing new: the game renders
        // once after each frame, as it did in the play.
        bool ok = true;
        if (!replay || frameToRender_) ok = Game::render(backBuffer);
        if (replay && frameToRender_) replay->CheckState(*this);
        frameToRender_ = false;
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
    // The recorded frames the time that passed has made due, each rendered after its update but
    // the last, which the frame pump presents.
    bool Replayed(int32_t realMs) {
        Replay& r = *replay;
        r.clock.Pass(realMs, r.nextMs());
        for (int played = 0; !r.ended() && played < kMostFramesPerPaint && r.clock.Take(r.nextMs());
             ++played) {
            if (frameToRender_) render(BackBuffer);
            const play::ReplayFrame& frame = r.recording.frames[r.next++];
            for (const play::ReplayInput& input : frame.inputs) {
                if (input.message == platform::kMsgStylusDown)
                    overlay_.MarkTap(platform::PointX(input.second), platform::PointY(input.second));
                if (mainWindow) platform::SendMessage(mainWindow, input.message, input.first, input.second);
            }
            Game::update(frame.ms, float(frame.ms) * 0.001f);
            overlay_.Advance(frame.ms);
            frameToRender_ = true;
        }
        r.ShowTitle();
        return true;
    }

  public:
    const Overlay& overlay() const { return overlay_; }
    Overlay& overlay() { return overlay_; }

  private:
    Overlay overlay_;
    bool frameToRender_ = false;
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
    replay.reset();
    if (!options.play.empty()) {
        std::string error;
        auto recording = play::LoadRecording(options.play, error);
        if (!recording) {
            std::fprintf(stderr, "bonko: %s: %s\n", options.play.c_str(), error.c_str());
            return std::nullopt;
        }
        replay = std::make_unique<Replay>();
        replay->recording = std::move(*recording);
        platform::SetMessageFilter(ReplayFilter, nullptr);
    }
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

std::string ShownCaption() {
    const auto* game = dynamic_cast<const FrontGame*>(theApp);
    return game && gameProcess.captionsShown ? game->overlay().caption() : std::string();
}

void WithoutOverlay(void (*look)(void* context), void* context) {
    auto* game = dynamic_cast<FrontGame*>(theApp);
    if (game) game->overlay().Undo(BackBuffer);
    look(context);
    if (game) game->overlay().Draw(BackBuffer, ViewOrigin.x, ViewOrigin.y);
}

bool Replaying() {
    return replay != nullptr;
}

const Game* RunningGame() {
    return dynamic_cast<const Game*>(theApp);
}

}  // namespace bonko
