// Filming the simulator's run for its video.
#include "tools/sim/camera.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "shell/application.h"
#include "shell/process.h"

namespace bonko::sim {

bool Camera::Start(const VideoOptions& options, std::string& error) {
    writer_ = VideoWriter::Open(options, error);
    if (!writer_) return false;
    origin_ = platform::TickCount();
    presented_ = headless::Counters().endDraws;
    headless::ClearCapturedAudio();
    headless::SetAudioCapture(true);
    startedAt_ = std::chrono::steady_clock::now();
    return true;
}

bool Camera::Look(std::string& error) {
    if (!writer_) return true;
    const int64_t ms = int64_t(uint32_t(platform::TickCount() - origin_));
    const std::vector<int16_t> mix = headless::CapturedAudio();
    headless::ClearCapturedAudio();
    bool ok = writer_->Mix(mix.data(), mix.size() / 2);
    if (ok && headless::Counters().endDraws != presented_) {
        presented_ = headless::Counters().endDraws;
        ok = writer_->Present(LastPresented(theApp ? theApp->pixelFormat : PixelFormat::Rgb565), ms);
    }
    if (!ok) {
        error = writer_->failure();
        return false;
    }
    // A long play says how far it has come, once a minute of play, when it takes a while.
    if (ms / 60000 > minutesSaid_) {
        minutesSaid_ = ms / 60000;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
        if (seconds > 2.0)
            std::fprintf(stderr, "bonko-sim: video: %lld min of play written in %.1f s\n",
                         static_cast<long long>(minutesSaid_), seconds);
    }
    return true;
}

bool Camera::Stop(uint32_t end, std::string& error) {
    if (!writer_) return true;
    // No last look: the script's last Drive took everything up to its end, and what the program
    // does after it (the shutdown's music drain) is not part of the play.
    const bool finished = writer_->Finish(int64_t(uint32_t(end - origin_)), error);
    writer_.reset();
    headless::SetAudioCapture(false);
    return finished;
}

}  // namespace bonko::sim
