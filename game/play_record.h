// Writing a play as a play script: a header naming the build and the game files, the start tick,
// every frame's milliseconds, every input message in the frame that handled it, a check of the
// state every few seconds, and a print after the last frame, so that the replay shows where the
// play ended.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/play_check.h"
#include "platform/window.h"

namespace bonko::play {

// The script line of an input message the backend posted; none for the messages the program
// makes again by itself on replay.
std::optional<std::string> MessageLine(const platform::Message& message);

// Writes the script line by line, flushed at once, so that a play that ends in a crash still
// leaves everything up to it.
class Recorder {
  public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() { Close(); }

    // Starts the file with its header line; false when it cannot be written.
    bool Open(const std::string& path);
    bool active() const { return file_ != nullptr; }

    // The header: this build's version and logic, and the files the play is made with.
    void Header(const std::vector<GameFile>& files);
    void StartTick(uint32_t tick);
    void Frame(int32_t elapsedMs);
    // True once kCheckEveryMs of frames have passed since the last check; the game then hands
    // over the state's hash after its frame is drawn.
    bool checkDue() const { return file_ && sinceCheckMs_ >= kCheckEveryMs; }
    void Check(const std::string& stateHash);
    // Records the message when it is an input (see MessageLine).
    void Message(const platform::Message& message);
    // Puts the print after the last frame (before the inputs no frame handled) and closes the file.
    void Close();

  private:
    void Line(const std::string& text, bool isMark);

    std::FILE* file_ = nullptr;
    long mark_ = -1;                      // where the print goes: after the last frame; -1: at the end
    std::vector<std::string> sinceMark_;  // the lines written after it
    int64_t frames_ = 0;                  // frame lines written
    int64_t sinceCheckMs_ = 0;            // their milliseconds since the last check line
};

}  // namespace bonko::play
