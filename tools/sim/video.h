// bonko-sim's video of a play: the presented pictures at a constant 60 frames a second, scaled by
// whole pixels, and the virtual output's mix, written as WebM (VP9 and Opus) through FFmpeg's
// libraries. A tree without them builds a writer that only says it is not available.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/sim/shot.h"

namespace bonko::sim {

inline constexpr int kVideoFramesPerSecond = 60;
inline constexpr int kMaxVideoScale = 8;

struct VideoOptions {
    std::string path;        // the WebM file
    int scale = 3;           // whole pixels per game pixel, 1 to kMaxVideoScale
    uint32_t audioRate = 0;  // the mix's samples a second (stereo, 16 bits); 0: a silent track
    std::string mixPath;     // also the mix itself as a WAV file; empty: not
};

class VideoWriter {
  public:
    // Opens the file; null, with `error` set, when it cannot be written or the tree has no FFmpeg.
    static std::unique_ptr<VideoWriter> Open(const VideoOptions& options, std::string& error);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // A picture presented `ms` after the video's start: the output frames before that instant
    // show the picture before it.
    bool Present(const Picture& picture, int64_t ms);
    // The mix's next samples (left, right, ...), continuing from the video's start.
    bool Mix(const int16_t* samples, size_t frames);
    // Ends the video `ms` after its start: the last picture is shown up to then and the sound is
    // made as long (cut, or made up with silence). False, with `error`, when the file is not whole.
    bool Finish(int64_t ms, std::string& error);
    const std::string& failure() const;

    struct Impl;

  private:
    explicit VideoWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace bonko::sim
