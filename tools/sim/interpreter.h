// The simulator's script interpreter: runs a play script from inside the message loop. Called
// before every paint and whenever the loop has nothing to deliver, it carries out commands until
// one asks for a paint.
#pragma once

#include <csignal>
#include <cstdint>
#include <istream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/play_script.h"
#include "platform/headless/headless.h"
#include "tools/sim/camera.h"
#include "tools/sim/golden.h"
#include "tools/sim/observe.h"
#include "tools/sim/player.h"
#include "tools/sim/redraw.h"

namespace bonko::sim {

// The exit codes of a script: it ran to its end (the program's own code), a check failed (1), a
// line is not a command (2), a recording replayed with --strict is not the play it records (3).
inline constexpr int kCheckFailed = 1;
inline constexpr int kBadScript = 2;
inline constexpr int kPlayApart = 3;

// The signal that asked the simulator to end (SIGINT, SIGTERM, SIGHUP), set by its handler; the
// script then fails with 128 + the signal, the program ending the orderly way.
extern volatile std::sig_atomic_t endSignal;

class Interpreter {
  public:
    // `name` is how messages name the script; `scriptDir` is where its relative file names start.
    Interpreter(std::istream& in, std::string name, GoldenOptions golden, std::string scriptDir);
    // --strict: a recording that parts from its play (other game files, a check that does not
    // hold) fails the script with kPlayApart; otherwise each is a warning and the replay goes on.
    void SetStrict(bool strict) { strict_ = strict; }
    // The file the script is read from (device and inode), which a shot may never overwrite.
    void SetScriptFile(uint64_t device, uint64_t inode) { scriptFile_ = {device, inode}; }
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // The first command, read before the program starts: a start-tick line is taken here.
    std::optional<uint32_t> ReadStartTick();
    // The virtual tick the program starts at, before the first paint.
    void SetStart(uint32_t tick);

    // The window driver: what the message loop does next.
    headless::DriverAction Drive(headless::DriverReason why);

    // After the program has ended: the rest of the script may still look (print, expect, shot) or
    // quit; anything that would need the program fails.
    void RunRemaining();

    int exitCode() const { return exitCode_; }
    bool failed() const { return failed_; }
    // After the run: a line on stderr when some of a recording's checks did not hold (a warning;
    // with --strict the first already failed the script).
    void SayHowTheChecksWent() const;

    // Films the run from now (--video, or the script's video command) with the mix of an output
    // of `audioRate` samples a second (0: none); false when the video cannot be written.
    bool StartVideo(VideoOptions options);
    void SetAudioRate(uint32_t rate) { audioRate_ = rate; }
    // Ends the video where the script ended; false (said on stderr) when it is not whole.
    bool FinishVideo();

  private:
    bool ReadLine(std::string& line);
    bool Next(play::Command& command);
    void Fail(int code, const std::string& why);
    bool Interrupted();
    headless::DriverAction End();
    void Quit();
    headless::DriverAction Paint(int64_t ms, bool recorded = false);
    void PostStylus(uint32_t message, int16_t x, int16_t y);
    void PostTap(TapPoint at);
    void PostKey(uint16_t code);
    void PostPad(platform::PadButton button);
    // The keys or pad input (`via`) that tap slot `slot`, or the focused button for -1.
    void PostVia(const std::string& via, int slot);
    std::optional<headless::DriverAction> Start(const play::Command& c);
    std::optional<headless::DriverAction> Continue();
    std::string ScriptRelative(const std::string& file) const;
    bool CheckRedrawNow(bool asked);
    bool Verify(const play::Command& c);
    bool Apart(const std::string& why);

    std::istream& in_;
    std::string name_;
    int lineNumber_ = 0;
    std::optional<std::string> held_;
    std::optional<play::Command> active_;
    uint32_t activeStart_ = 0;
    uint64_t lastPaint_ = 0;
    Observer observer_;
    bool ended_ = false, failed_ = false;
    int exitCode_ = 0;
    GoldenOptions golden_;
    std::string scriptDir_;
    std::vector<Remainder> remainders_;
    std::minstd_rand checkTimes_;
    int64_t untilCheck_ = 1;
    long redrawChecks_ = 0;
    GameState stateBeforePaint_ = GameState::LoadingStart;
    bool strict_ = false;
    Camera camera_;
    uint32_t audioRate_ = 0;
    std::optional<uint32_t> endTick_;    // where the script ran out
    std::vector<play::Command> header_;  // the recording's header, read before the program started
    bool recording_ = false;             // the script is a recording: it began with such a header
    int64_t frames_ = 0;                 // frame commands run
    int64_t checks_ = 0, checksFailed_ = 0, lastHeld_ = 0;
    std::optional<std::pair<uint64_t, uint64_t>> scriptFile_;
};

}  // namespace bonko::sim
