// What bonko-sim films: the pictures the headless display presents and the mix the virtual output
// plays, handed to the video writer at the virtual instants they happened.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/sim/video.h"

namespace bonko::sim {

class Camera {
  public:
    // Starts the video at the virtual clock's now; false, with `error`, when it cannot be written.
    bool Start(const VideoOptions& options, std::string& error);
    bool active() const { return writer_ != nullptr; }
    // Takes the pictures presented and the mix played since the last look. False once writing
    // has failed (the reason in `error`).
    bool Look(std::string& error);
    // Ends the video at the virtual tick `end`; false, with `error`, when the file is not whole.
    bool Stop(uint32_t end, std::string& error);

  private:
    std::unique_ptr<VideoWriter> writer_;
    uint32_t origin_ = 0;
    int presented_ = 0;  // the display's presents counted at the last look
    int64_t minutesSaid_ = 0;
    std::chrono::steady_clock::time_point startedAt_;
};

}  // namespace bonko::sim
