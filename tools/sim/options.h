// bonko-sim's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/display.h"
#include "tools/sim/golden.h"

namespace bonko::sim {

inline constexpr const char* kUsage =
    "usage: bonko-sim [--install-dir DIR] [--data-dir DIR] [--start-tick N]\n"
    "                 [--display W,H,XPITCH,YPITCH,BPP,FLAGS] [--show-fps] [--other-instance]\n"
    "                 [--no-audio] [--no-threads] [--update-expected] [--mismatch-dir DIR] [--strict]\n"
    "                 [--record FILE] [--video OUT.webm [--video-scale N] [--video-mix OUT.wav]]\n"
    "                 [SCRIPT]\n";

struct Options {
    std::string installDir, dataDir, script;
    std::string record;           // the run written as a recording, as the game's --record writes one
    std::string video, videoMix;  // the run filmed as WebM; the mix it was made from, as WAV
    int videoScale = 3;
    uint32_t startTick = 0;
    bool startTickGiven = false;
    std::optional<platform::DisplayProperties> display;
    bool showFps = false;
    bool otherInstance = false;
    bool noAudio = false;
    bool noThreads = false;  // the players in the mode of a machine without threads (a browser's)
    bool strict = false;     // a recording that parts from its play fails with exit status 3
    GoldenOptions golden;
};

// The options, or what is wrong with the command line.
struct ParsedOptions {
    std::optional<Options> options;
    std::string error;
};
ParsedOptions ParseOptions(int argc, char** argv);

// The bytes the memory display takes for `display`: every pixel its pitches reach, with room for a
// whole screen's transfer on either side.
int64_t DisplayMemory(const platform::DisplayProperties& display);
// More than any display the simulator holds: such a display ends the start with exit status 1.
inline constexpr int64_t kMaxDisplayMemory = int64_t(256) << 20;

}  // namespace bonko::sim
