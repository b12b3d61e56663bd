// bonko-sim: the whole program headless. The real entry sequence, settings, window procedure,
// frame pump, presenter, game and audio run on the headless backends (virtual clock, memory
// display, virtual audio); a script drives them through window messages and the clock, from inside
// the message loop (see interpreter.h), and looks at the game through a read-only view.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "game/game_entry.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "shell/entry.h"
#include "shell/main_window.h"
#include "shell/private_data.h"
#include "tools/sim/interpreter.h"
#include "tools/sim/options.h"

namespace bonko::sim {
namespace {

// A directory named on the command line, as the settings and the search want it.
std::string AsDirectory(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (!dir.empty() && dir[0] != '/') {
        if (char* cwd = ::realpath(".", nullptr)) {
            dir = std::string(cwd) + '/' + dir;
            std::free(cwd);
        }
    }
    return dir;
}

void OnEndSignal(int signal) {
    endSignal = signal;
}

// An interrupted run ends through the script's failure, so that the program and the private data
// directory are let go; no SA_RESTART, so that a read of the script waiting on a pipe returns.
void CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

// The program may end the process itself (a display or input the platform refuses): the message
// box that said why is then the only account of it, so it goes to stderr.
bool mainReturned = false;
void EchoMessagesOfAnAbruptEnd() {
    if (mainReturned) return;
    for (const headless::MessageBoxRecord& box : headless::MessageBoxes())
        std::fprintf(stderr, "bonko-sim: the program ended after the message box \"%s\": %s\n",
                     box.caption.c_str(), box.text.c_str());
}

}  // namespace
}  // namespace bonko::sim

int main(int argc, char** argv) {
    using namespace bonko;
    using namespace bonko::sim;
    const ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "bonko-sim: %s\n%s", parsed.error.c_str(), kUsage);
        return kBadScript;
    }
    const Options& options = *parsed.options;

    if (options.display && DisplayMemory(*options.display) > kMaxDisplayMemory) {
        std::fprintf(stderr,
                     "bonko-sim: a memory display of %u x %u pixels through these pitches needs %lld MB, "
                     "more than %lld\n",
                     options.display->width, options.display->height,
                     static_cast<long long>(DisplayMemory(*options.display) >> 20),
                     static_cast<long long>(kMaxDisplayMemory >> 20));
        return kCheckFailed;
    }
    std::ifstream file;
    if (!options.script.empty()) {
        std::error_code ignored;
        if (std::filesystem::is_directory(options.script, ignored)) {
            std::fprintf(stderr, "bonko-sim: %s is a directory, not a script\n", options.script.c_str());
            return kBadScript;
        }
        file.open(options.script, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "bonko-sim: cannot read %s\n", options.script.c_str());
            return kBadScript;
        }
    }
    if (!options.dataDir.empty()) {
        ::setenv("XDG_DATA_HOME", AsDirectory(options.dataDir).c_str(), 1);
    } else if (!UsePrivateDataDir("bonko-sim")) {
        // Without --data-dir the settings live in a fresh private directory, removed at exit: a
        // replay, a scenario or a bug report never touches a player's own save.
        return kCheckFailed;
    }
    std::istream& in = options.script.empty() ? std::cin : file;
    GoldenOptions golden = options.golden;
    if (const char* update = std::getenv("UPDATE_EXPECTED"); update && std::string(update) == "1")
        golden.update = true;
    const std::string scriptDir =
        options.script.empty() ? std::string() : std::filesystem::path(options.script).parent_path().string();
    CatchEndSignals();
    Interpreter script(in, options.script.empty() ? "stdin" : options.script, golden, scriptDir);
    script.SetStrict(options.strict);
    struct stat scriptFile;
    if ((options.script.empty() ? ::fstat(0, &scriptFile) : ::stat(options.script.c_str(), &scriptFile)) ==
            0 &&
        S_ISREG(scriptFile.st_mode))
        script.SetScriptFile(scriptFile.st_dev, scriptFile.st_ino);

    headless::Reset();
    if (options.noThreads) headless::FailThreadStart(true);
    headless::SetMessageBoxEcho(false);
    std::atexit(EchoMessagesOfAnAbruptEnd);
    headless::SetFrameHistoryLimit(1);
    // The keys the desktop and the browser report, so that their recordings replay with the same
    // meaning (and the keypad and letter block clear of the handheld's own button codes).
    headless::UseKeyboardKeys(true);
    if (options.display) headless::ConfigureDisplay(*options.display);
    if (options.otherInstance) headless::SetOtherInstanceRunning(true);
    if (options.noAudio) headless::ConfigureAudio({0, 44100});
    uint32_t start = options.startTick;
    if (const auto scripted = script.ReadStartTick()) {
        if (options.startTickGiven && *scripted != options.startTick) {
            std::fputs("bonko-sim: --start-tick and the script's start-tick disagree\n", stderr);
            return kBadScript;
        }
        start = *scripted;
    }
    if (script.failed()) return script.exitCode();
    headless::SetTicks(start);
    script.SetStart(start);
    script.SetAudioRate(options.noAudio ? 0 : headless::AudioConfig{}.rate);
    if (!options.video.empty() &&
        !script.StartVideo({options.video, options.videoScale, 0, options.videoMix}))
        return script.exitCode();
    headless::SetWindowDriver([&](headless::DriverReason why) { return script.Drive(why); });

    GameOptions game;
    game.showFrameRate = options.showFps;
    game.record = options.record;
    const std::optional<EntryServices> made = GameEntryServices(game);  // said on stderr when refused
    if (!made) return kCheckFailed;
    EntryServices services = *made;
    // The game finds its directory as it always does; where none is named, the sim looks first in
    // the build's game directory beside its own.
    const std::string installDir = options.installDir.empty()
                                       ? AsDirectory(platform::ExecutableDirectory() + "../game")
                                       : AsDirectory(options.installDir);
    services.installSearch.firstDirectory = installDir;
    if (!options.installDir.empty()) services.installSearch.root = installDir;
    const int code = RunEntry(services, 1);
    mainReturned = true;
    std::fflush(stdout);
    if (!script.failed() && headless::Counters().guardViolations > 0) {
        std::fprintf(stderr, "bonko-sim: %d frames wrote outside the display's frame buffer\n",
                     headless::Counters().guardViolations);
        return kCheckFailed;
    }
    if (!script.failed()) script.RunRemaining();
    script.SayHowTheChecksWent();
    const bool filmed = script.FinishVideo();
    if (script.failed()) {
        // The loop stopped where the check failed: end the program the orderly way all the same,
        // so that the game's threads and devices are let go before the process ends.
        if (mainWindow) platform::DestroyWindow(mainWindow);
        return script.exitCode();
    }
    return filmed ? code : kCheckFailed;
}
