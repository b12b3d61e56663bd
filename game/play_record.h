// Writing a play as a play script: the start tick, every frame's milliseconds, every input
// message in the frame that handled it, and a print after the last frame, so that the replay
// shows where the play ended.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

    void StartTick(uint32_t tick);
    void Frame(int32_t elapsedMs);
    // Records the message when it is an input (see MessageLine).
    void Message(const platform::Message& message);
    // Puts the print after the last frame (before the inputs no frame handled) and closes the file.
    void Close();

  private:
    void Line(const std::string& text, bool isMark);

    std::FILE* file_ = nullptr;
    long mark_ = -1;                      // where the print goes: after the last frame; -1: at the end
    std::vector<std::string> sinceMark_;  // the lines written after it
};

}  // namespace bonko::play
