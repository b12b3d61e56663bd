// Running the simulator's script: each command as window messages, paints at the virtual clock,
// or a look at the game.
#include "tools/sim/interpreter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string_view>

#include "game/game_entry.h"
#include "game/play_check.h"
#include "game/process.h"
#include "graphics/presenter.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/main_window.h"
#include "shell/process.h"
#include "tools/sim/shot.h"

namespace bonko::sim {
namespace {

using play::Command;
using play::Op;

// The longest stretch of virtual time advanced in one piece.
constexpr int32_t kLongestAdvanceMs = 1000;

}  // namespace

volatile std::sig_atomic_t endSignal = 0;

Interpreter::Interpreter(std::istream& in, std::string name, GoldenOptions golden, std::string scriptDir)
    : in_(in), name_(std::move(name)), golden_(std::move(golden)), scriptDir_(std::move(scriptDir)) {}

std::optional<uint32_t> Interpreter::ReadStartTick() {
    std::string line;
    while (ReadLine(line)) {
        std::string error;
        const auto parsed = play::ParseLine(line, error);
        if (parsed && parsed->blank) continue;
        if (parsed && parsed->command.op == Op::StartTick) return uint32_t(parsed->command.ms);
        // A recording's header comes first; it is checked once the game directory is found.
        if (parsed && (parsed->command.op == Op::Version || parsed->command.op == Op::GameFile)) {
            header_.push_back(parsed->command);
            recording_ = true;
            continue;
        }
        held_ = line;  // an ordinary first command, or one that fails once the program is up
        return std::nullopt;
    }
    return std::nullopt;
}

void Interpreter::SetStart(uint32_t tick) {
    lastPaint_ = tick;
    checkTimes_.seed(tick + 1);  // minstd must not be seeded with 0
}

headless::DriverAction Interpreter::Drive(headless::DriverReason) {
    if (ended_ || Interrupted()) return headless::DriverAction::Stop;
    observer_.Collect();  // before the clock moves and the voices' blocks finish
    if (std::string error; !camera_.Look(error)) {
        Fail(kCheckFailed, "video: " + error);
        return headless::DriverAction::Stop;
    }
    for (const Command& c : header_)
        if (!Verify(c)) return headless::DriverAction::Stop;
    header_.clear();
    // Whatever the script does, no frame may write outside the display's frame buffer.
    if (headless::Counters().guardViolations > 0) {
        Fail(kCheckFailed, "a frame wrote outside the display's frame buffer (" +
                               std::to_string(headless::Counters().guardViolations) + " frames)");
        return headless::DriverAction::Stop;
    }
    while (true) {
        if (active_) {
            if (auto action = Continue()) return *action;
            continue;
        }
        Command command;
        if (!Next(command)) return End();
        if (auto action = Start(command)) return *action;
    }
}

void Interpreter::RunRemaining() {
    if (failed_) return;
    Command command;
    while (Next(command) && !Interrupted()) {
        switch (command.op) {
            case Op::Print:
            case Op::Expect:
            case Op::Shot:
            case Op::Match:
            case Op::Remainder:
            case Op::Version:
            case Op::GameFile:
            case Op::Check:
                Start(command);
                if (failed_) return;
                break;
            case Op::Quit:
                break;
            default:
                Fail(kCheckFailed, "the program has ended");
                return;
        }
    }
}

// One line, bounded: a line longer than any command (a file of zeros, a binary) fails the script
// rather than filling the memory; so does a script that cannot be read.
bool Interpreter::ReadLine(std::string& line) {
    line.clear();
    if (failed_) return false;
    const play::LineRead read = play::ReadScriptLine(in_, line);
    if (read == play::LineRead::End) return false;
    ++lineNumber_;
    if (read == play::LineRead::TooLong) {
        Fail(kBadScript, "a line longer than " + std::to_string(play::kMaxLineBytes) + " bytes");
        return false;
    }
    return true;
}

bool Interpreter::Next(Command& command) {
    while (true) {
        std::string line;
        if (held_) {
            line = *held_;
            held_.reset();
        } else if (!ReadLine(line)) {
            return false;
        }
        std::string error;
        const auto parsed = play::ParseLine(line, error);
        if (!parsed) {
            Fail(kBadScript, error);
            return false;
        }
        if (parsed->blank) continue;
        command = parsed->command;
        return true;
    }
}

void Interpreter::Fail(int code, const std::string& why) {
    std::fprintf(stderr, "bonko-sim: %s:%d: %s\n", name_.c_str(), lineNumber_, why.c_str());
    std::fflush(stderr);
    exitCode_ = code;
    failed_ = true;
    ended_ = true;
}

// True (the script failed) once a signal has asked the simulator to end.
bool Interpreter::Interrupted() {
    if (endSignal == 0 || failed_) return failed_;
    Fail(128 + endSignal, "ended by signal " + std::to_string(endSignal));
    return true;
}

// The end of the script, or a failure: an orderly end through the destroy handling, unless a check
// failed, which stops the loop where it stands.
headless::DriverAction Interpreter::End() {
    if (!endTick_) endTick_ = platform::TickCount();
    if (failed_ || Interrupted()) return headless::DriverAction::Stop;
    ended_ = true;
    Quit();
    return headless::DriverAction::Deliver;
}

void Interpreter::Quit() {
    if (mainWindow) platform::PostMessage(mainWindow, platform::kMsgCommand, platform::kCommandExit, 0);
}

// One paint `ms` after the previous one; at once when sleeps inside the last frame have moved the
// clock past that already. A recorded frame (`recorded`) is also measured as `ms` long then: the
// play's own waits inside a frame (the music's output draining as it stops) took the time its
// audio device needed, which the virtual one does not repeat to the millisecond, and the frame
// pump would otherwise hand the game the simulated wait instead of the time the play measured.
headless::DriverAction Interpreter::Paint(int64_t ms, bool recorded) {
    const uint32_t target = uint32_t(lastPaint_ + uint64_t(ms));
    // A long wait in pieces: the audio output mixes each piece at once, and the effects started
    // are noted as they go, so that memory stays the same whatever the length.
    for (int32_t left; (left = int32_t(target - platform::TickCount())) > 0 && !endSignal;) {
        headless::AdvanceTicks(uint32_t(std::min(left, kLongestAdvanceMs)));
        observer_.Collect();
    }
    lastPaint_ = platform::TickCount();
    if (recorded) framePump.lastFrameTick = platform::TickCount() - uint32_t(ms);
    if (const Game* game = RunningGame()) stateBeforePaint_ = game->state;
    if (mainWindow) platform::InvalidateWindow(mainWindow);
    return headless::DriverAction::Deliver;
}

void Interpreter::PostStylus(uint32_t message, int16_t x, int16_t y) {
    if (mainWindow) platform::PostMessage(mainWindow, message, 0, platform::PackPoint(x, y));
}

void Interpreter::PostTap(TapPoint at) {
    PostStylus(platform::kMsgStylusDown, at.x, at.y);
    PostStylus(platform::kMsgStylusUp, at.x, at.y);
}

void Interpreter::PostKey(uint16_t code) {
    if (!mainWindow) return;
    platform::PostMessage(mainWindow, platform::kMsgKeyDown, code, 0);
    platform::PostMessage(mainWindow, platform::kMsgKeyUp, code, 0);
}

void Interpreter::PostPad(platform::PadButton button) {
    if (!mainWindow) return;
    platform::PostMessage(mainWindow, platform::kMsgPadButtonDown, uintptr_t(button), 0);
    platform::PostMessage(mainWindow, platform::kMsgPadButtonUp, uintptr_t(button), 0);
}

void Interpreter::PostVia(const std::string& via, int slot) {
    if (slot < 0) {
        if (via == "pad")
            PostPad(platform::PadButton::a);
        else
            PostKey(platform::kKeyReturn);
    } else if (via == "kp") {
        // 7 8 9 the top row
        PostKey(uint16_t(platform::kKeyPad1 + (2 - slot / 3) * 3 + slot % 3));
    } else if (via == "block") {
        PostKey(uint16_t(platform::kKeyBlock0 + slot));
    } else if (mainWindow) {
        // The stick held towards the slot, A, and the stick let go.
        const auto axis = [](int third) { return int16_t((third - 1) * 32767); };
        platform::PostMessage(mainWindow, platform::kMsgPadStick,
                              platform::PackStick(axis(slot % 3), axis(slot / 3)), 0);
        PostPad(platform::PadButton::a);
        platform::PostMessage(mainWindow, platform::kMsgPadStick, platform::PackStick(0, 0), 0);
    }
}

// Starts a command; a command that paints returns the action for its first paint.
std::optional<headless::DriverAction> Interpreter::Start(const Command& c) {
    const Game* game = RunningGame();
    switch (c.op) {
        case Op::Frame:
            ++frames_;
            return Paint(c.ms, recording_);
        case Op::Version:
        case Op::GameFile:
        case Op::Check:
            if (!Verify(c)) return headless::DriverAction::Stop;
            return std::nullopt;
        case Op::Run:
        case Op::Until:
        case Op::Autoplay:
        case Op::Await:
            active_ = c;
            activeStart_ = platform::TickCount();
            untilCheck_ = 1;
            return std::nullopt;
        case Op::Tap:
            PostTap({c.x, c.y});
            return std::nullopt;
        case Op::Pen:
            PostStylus(c.secondary ? (c.down ? platform::kMsgAltStylusDown : platform::kMsgAltStylusUp)
                                   : (c.down ? platform::kMsgStylusDown : platform::kMsgStylusUp),
                       c.x, c.y);
            return std::nullopt;
        case Op::Key: {
            const auto code = play::KeyCodeNamed(c.name);
            if (!code) {
                Fail(kBadScript, "unknown key '" + c.name + "'");
                return headless::DriverAction::Stop;
            }
            if (mainWindow)
                platform::PostMessage(mainWindow, c.down ? platform::kMsgKeyDown : platform::kMsgKeyUp,
                                      uintptr_t(*code), c.ctrl ? platform::kKeyCtrlDown : 0);
            return std::nullopt;
        }
        case Op::Pad: {
            if (!mainWindow) return std::nullopt;
            if (c.name == "stick") {
                platform::PostMessage(mainWindow, platform::kMsgPadStick,
                                      platform::PackStick(c.stickX, c.stickY), 0);
                return std::nullopt;
            }
            for (size_t b = 0; b < std::size(play::kPadButtonNames); ++b)
                if (c.name == play::kPadButtonNames[b])
                    platform::PostMessage(
                        mainWindow, c.down ? platform::kMsgPadButtonDown : platform::kMsgPadButtonUp, b, 0);
            return std::nullopt;
        }
        case Op::TapKind: {
            const auto at = game ? TapForKind(*game, c.kind) : std::nullopt;
            if (!at) {
                Fail(kCheckFailed, "no " + c.name + " to tap");
                return headless::DriverAction::Stop;
            }
            if (c.via.empty())
                PostTap(*at);
            else
                PostVia(c.via, SlotForKind(*game, c.kind));
            return std::nullopt;
        }
        case Op::Focus: {
            const uint32_t message = c.name == "lose"        ? platform::kMsgKillFocus
                                     : c.name == "hibernate" ? platform::kMsgHibernate
                                                             : platform::kMsgSetFocus;
            if (mainWindow) platform::PostMessage(mainWindow, message, 0, 0);
            return std::nullopt;
        }
        case Op::Caption:
            gameProcess.captionsShown = c.down;
            return std::nullopt;
        case Op::Print: {
            const Json dump = observer_.Dump(game, platform::TickCount(), true);
            if (c.paths.empty()) {
                std::printf("%s\n", dump.Dump().c_str());
            } else {
                // Each field once, however often it is named: a JSON object has no key twice.
                Json some;
                std::set<std::string> named;
                for (const std::string& path : c.paths) {
                    if (!named.insert(path).second) continue;
                    const Json* value = dump.Find(path);
                    some.Add(path, value ? *value : Json());
                }
                std::printf("%s\n", some.Dump().c_str());
            }
            std::fflush(stdout);
            return std::nullopt;
        }
        case Op::Expect: {
            const Json dump = observer_.Dump(game, platform::TickCount(), false);
            const Json* value = dump.Find(c.path);
            const std::string actual = value ? value->Text() : "(none)";
            if (actual != c.value) {
                Fail(kCheckFailed, "expected " + c.path + " = " + c.value + ", found " + actual);
                return headless::DriverAction::Stop;
            }
            return std::nullopt;
        }
        case Op::Shot: {
            struct stat target;
            if (scriptFile_ && ::stat(c.file.c_str(), &target) == 0 &&
                std::pair<uint64_t, uint64_t>{target.st_dev, target.st_ino} == *scriptFile_) {
                Fail(kBadScript, "shot " + c.file + " would overwrite the script being run");
                return headless::DriverAction::Stop;
            }
            const PixelFormat format = theApp ? theApp->pixelFormat : PixelFormat::Rgb565;
            Picture picture = LastPresented(format);
            if (c.areas && game) OutlineAreas(picture, *game);
            if (!WritePicture(c.file, picture)) {
                Fail(kCheckFailed, "cannot write " + c.file);
                return headless::DriverAction::Stop;
            }
            return std::nullopt;
        }
        case Op::Match: {
            const PixelFormat format = theApp ? theApp->pixelFormat : PixelFormat::Rgb565;
            const std::string why = MatchGolden(LastPresented(format), ScriptRelative(c.file), golden_);
            if (!why.empty()) {
                Fail(kCheckFailed, "match " + c.file + ": " + why);
                return headless::DriverAction::Stop;
            }
            return std::nullopt;
        }
        case Op::CheckRedraw:
            if (!CheckRedrawNow(true)) return headless::DriverAction::Stop;
            return std::nullopt;
        case Op::Remainder: {
            const auto state = GameStateFromName(c.name);
            if (!state) {
                Fail(kBadScript, "unknown state '" + c.name + "'");
                return headless::DriverAction::Stop;
            }
            remainders_.push_back({*state, c.left, c.top, c.right, c.bottom});
            return std::nullopt;
        }
        case Op::Video: {
            VideoOptions options;
            options.path = c.file;
            options.scale = int(c.scale);
            if (!StartVideo(options)) return headless::DriverAction::Stop;
            return std::nullopt;
        }
        case Op::Quit:
            if (!endTick_) endTick_ = platform::TickCount();
            ended_ = true;
            Quit();
            return headless::DriverAction::Deliver;
        case Op::StartTick:
            Fail(kBadScript, "start-tick belongs on the first line");
            return headless::DriverAction::Stop;
    }
    return std::nullopt;
}

// A recording's header line or check against this build, these files and this state; false when
// the script has failed (--strict).
bool Interpreter::Verify(const Command& c) {
    switch (c.op) {
        case Op::Version:
            // Another build is said, not held against the play: its checks tell whether it differs.
            if (c.name != play::GameVersion() || c.value != play::LogicIdentity())
                std::fprintf(stderr,
                             "bonko-sim: %s: recorded by bonko %s (logic %s); this is bonko %s (logic %s)\n",
                             name_.c_str(), c.name.c_str(), c.value.c_str(), play::GameVersion(),
                             play::LogicIdentity());
            return true;
        case Op::GameFile: {
            const std::string here = play::FileSha256(installDir + c.file);
            if (here == c.value) return true;
            return Apart("the play was made with other game files: " + c.file + " had SHA-256 " + c.value +
                         ", the one in " + installDir + " has " + here);
        }
        case Op::Check: {
            ++checks_;
            const Game* game = RunningGame();
            const std::string hash = game ? play::StateHash(*game) : "ended";
            if (hash == c.value) {
                lastHeld_ = c.frame;
                return true;
            }
            if (++checksFailed_ > 1) return true;  // the first place it parted is the one to see
            return Apart("the play went apart by frame " + std::to_string(c.frame) + " (tick " +
                         std::to_string(platform::TickCount()) + "): the state is not the recorded one (" +
                         hash + ", recorded " + c.value + "); the last check that held was at frame " +
                         std::to_string(lastHeld_));
        }
        default:
            return true;
    }
}

bool Interpreter::Apart(const std::string& why) {
    if (strict_) {
        Fail(kPlayApart, why);
        return false;
    }
    std::fprintf(stderr, "bonko-sim: %s:%d: warning: %s\n", name_.c_str(), lineNumber_, why.c_str());
    std::fflush(stderr);
    return true;
}

bool Interpreter::StartVideo(VideoOptions options) {
    if (camera_.active()) {
        Fail(kBadScript, "one video a run: " + options.path + " would be the second");
        return false;
    }
    options.audioRate = audioRate_;
    std::string error;
    if (!camera_.Start(options, error)) {
        Fail(kCheckFailed, "video: " + error);
        return false;
    }
    return true;
}

bool Interpreter::FinishVideo() {
    std::string error;
    if (camera_.Stop(endTick_.value_or(platform::TickCount()), error)) return true;
    std::fprintf(stderr, "bonko-sim: %s: video: %s\n", name_.c_str(), error.c_str());
    return false;
}

void Interpreter::SayHowTheChecksWent() const {
    if (checksFailed_ == 0 || failed_) return;
    std::fprintf(stderr,
                 "bonko-sim: %s: %lld of %lld checks did not hold: this replay is not the recorded play\n",
                 name_.c_str(), static_cast<long long>(checksFailed_), static_cast<long long>(checks_));
}

// A file a script names: relative names are taken from the script's own directory, so that a test
// finds its pictures wherever it runs.
std::string Interpreter::ScriptRelative(const std::string& file) const {
    if (file.empty() || file[0] == '/' || scriptDir_.empty()) return file;
    return (std::filesystem::path(scriptDir_) / file).string();
}

// Compares the frame just presented with the same state drawn from scratch. `asked`: the script's
// own check-redraw, which fails where nothing can be compared; autoplay's checks pass over frames
// that were not drawn.
bool Interpreter::CheckRedrawNow(bool asked) {
    // The only command that has the game draw; see redraw.cpp.
    const Game* game = RunningGame();
    if (!game) {
        Fail(kCheckFailed, "check-redraw: the program has ended");
        return false;
    }
    if (!DisplayActive || headless::PresentedFrames().empty()) {
        if (asked) Fail(kCheckFailed, "check-redraw: no frame has been presented since the display returned");
        return !asked;
    }
    ++redrawChecks_;
    // The captions and the replay's taps are over the picture, not in the game's frame.
    struct Look {
        const Game& game;
        GameState before;
        const std::vector<Remainder>& remainders;
        RedrawCheck check;
    } look{*game, stateBeforePaint_, remainders_, {}};
    WithoutOverlay(
        [](void* context) {
            auto& l = *static_cast<Look*>(context);
            l.check = CheckRedraw(l.game, l.before, l.remainders);
        },
        &look);
    RedrawCheck check = std::move(look.check);
    if (check.failure.empty()) return true;
    std::string why = "check-redraw at tick " + std::to_string(platform::TickCount()) + ", " + check.failure;
    if (!golden_.mismatchDir.empty() && check.incremental.width > 0) {
        std::error_code ignored;
        std::filesystem::create_directories(golden_.mismatchDir, ignored);
        const std::string stem =
            (std::filesystem::path(golden_.mismatchDir) / ("redraw-" + std::to_string(redrawChecks_)))
                .string();
        if (WritePicture(stem + ".incremental.png", check.incremental) &&
            WritePicture(stem + ".scratch.png", check.fromScratch) &&
            WritePicture(stem + ".diff.png", check.diff))
            why += "; the frames are in " + stem + ".{incremental,scratch,diff}.png";
    }
    Fail(kCheckFailed, why);
    return false;
}

// The next paint of the running multi-paint command, or nullopt once it is over.
std::optional<headless::DriverAction> Interpreter::Continue() {
    const Command& c = *active_;
    const uint32_t passed = platform::TickCount() - activeStart_;
    const Game* game = RunningGame();
    switch (c.op) {
        case Op::Run:
            if (passed >= c.ms) break;
            return Paint(c.step);
        case Op::Until: {
            const auto wanted = GameStateFromName(c.name);
            if (!wanted) {
                active_.reset();
                Fail(kBadScript, "unknown state '" + c.name + "'");
                return headless::DriverAction::Stop;
            }
            if (game && game->state == *wanted) break;
            if (passed >= c.limit || !game) {
                active_.reset();
                Fail(kCheckFailed, "state " + c.name + " not reached within " + std::to_string(c.limit) +
                                       " ms (now " +
                                       std::string(game ? GameStateName(game->state) : "ended") + ")");
                return headless::DriverAction::Stop;
            }
            return Paint(c.step);
        }
        case Op::Autoplay:
            if (!c.path.empty()) {
                const Json dump = observer_.Dump(game, platform::TickCount(), false);
                const Json* value = dump.Find(c.path);
                if (value && value->Text() == c.value) break;
            }
            if (passed >= c.ms) {
                if (c.path.empty()) break;
                active_.reset();
                Fail(kCheckFailed,
                     c.path + " did not become " + c.value + " within " + std::to_string(c.ms) + " ms");
                return headless::DriverAction::Stop;
            }
            if (c.checkEvery > 0 && --untilCheck_ <= 0) {
                if (!CheckRedrawNow(false)) {
                    active_.reset();
                    return headless::DriverAction::Stop;
                }
                // The next check after 1 to 2N - 1 paints, N on average, from a generator of the
                // sim's own: the game's random sequence is left alone.
                untilCheck_ = int64_t(checkTimes_() % uint64_t(2 * c.checkEvery - 1)) + 1;
            }
            if (game && c.via.empty()) {
                if (const auto at = AutoplayTap(*game)) PostTap(*at);
            } else if (game && AutoplayTap(*game)) {
                const int slot = AutoplaySlot(*game);
                PostVia(c.via, slot == kNotARound ? -1 : slot);
            }
            return Paint(c.step);
        case Op::Await: {
            if (game && TapForKind(*game, c.kind)) break;
            if (passed >= c.limit || !game) {
                active_.reset();
                Fail(kCheckFailed, "no " + c.name + " to tap within " + std::to_string(c.limit) + " ms");
                return headless::DriverAction::Stop;
            }
            return Paint(c.step);
        }
        default:
            break;
    }
    active_.reset();
    return std::nullopt;
}

}  // namespace bonko::sim
