// Watching a recorded play (bonko --play FILE): the recording read into its frames and their
// inputs, and the replay's own clock, which turns the time that passes into recorded frames at
// 1x, 2x or 4x and holds them while paused.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bonko::play {

// An input message as the window procedure gets it.
struct ReplayInput {
    uint32_t message = 0;
    uintptr_t first = 0;
    intptr_t second = 0;
};

// One recorded frame: the inputs handled before it, then its length.
struct ReplayFrame {
    std::vector<ReplayInput> inputs;
    int32_t ms = 0;
};

// A check line: the state's hash once `frames` frames have been played.
struct ReplayCheck {
    size_t frames = 0;
    std::string hash;
};

struct Recording {
    std::optional<uint32_t> startTick;
    std::vector<ReplayFrame> frames;
    // The header: the build that made it (empty for a recording without one), and the game files
    // it was played with (name, SHA-256 or "missing").
    std::string version, logic;
    std::vector<std::pair<std::string, std::string>> gameFiles;
    std::vector<ReplayCheck> checks;  // in the order of their frames
};

// A recording is at most this long; a longer file is no recording (20 minutes of play are about
// a megabyte).
inline constexpr size_t kMaxRecordingBytes = 256u << 20;

// Reads a recording with the play script's parser: start-tick, frame, tap, pen, alt, key, pad,
// focus and quit are the play (the play ends at quit, and at the key that ended it: a press of
// button C or Start closes the game's window); the header (version, game-file) and the checks are
// kept; print, expect, shot and the other looks are passed over.
// Nullopt with `error` ("line 12: ...") for a file that is not a recording: a line that is no
// command, or a command of a simulator script that a recording never holds (run, until, autoplay,
// tapkind, await), whose play only bonko-sim can make.
std::optional<Recording> ReadRecording(std::istream& in, std::string& error);
std::optional<Recording> LoadRecording(const std::string& path, std::string& error);

// The replay's clock: real milliseconds in, recorded frames out.
class ReplayClock {
  public:
    static constexpr int kSpeeds[] = {1, 2, 4};
    // How far behind the recording a slow machine may fall before the replay stops catching up.
    static constexpr int32_t kMostBehindMs = 250;

    // `ms` real milliseconds passed; `nextFrameMs` is the length of the frame due next.
    void Pass(int32_t ms, int32_t nextFrameMs);
    // True, spending its time, when a frame of `ms` is due.
    bool Take(int32_t ms);

    void TogglePause() { paused_ = !paused_; }
    void NextSpeed() { speedIndex_ = (speedIndex_ + 1) % int(std::size(kSpeeds)); }
    bool paused() const { return paused_; }
    int speed() const { return kSpeeds[speedIndex_]; }

  private:
    int64_t owed_ = 0;  // recorded milliseconds due and not yet played
    int speedIndex_ = 0;
    bool paused_ = false;
};

}  // namespace bonko::play
