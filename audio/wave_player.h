// WavePlayer: the music. A clip on a stream of its own, cut into one-second blocks that a
// feeder thread (or, without threads, the completion routine) keeps queued two at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/sound_clip.h"
#include "platform/threads.h"

namespace bonko {

class WavePlayer : public SoundClip {
  public:
    static constexpr uint32_t kInitialVolume = 0xFFFF;

    // Decides the mode: thread mode when a thread can be made now.
    WavePlayer();
    ~WavePlayer();

    // Cuts the PCM into one-second blocks; false (and no blocks) when the table cannot be made.
    bool PrepareBlocks();
    // Starts from block 0, or resumes a paused player. Does nothing while playing.
    void Play(bool loop);
    void Pause();
    // Blocks until the queued audio has played out (at most about two seconds); an output that
    // has not played it within audio::kWaitLimitMs loses it, and the stream closes all the same.
    void Stop();
    uint32_t GetVolume();
    void SetVolume(uint32_t volume);
    void ReleaseBlocks();

    std::unique_ptr<WaveHeader[]> blocks;
    int32_t blockCount = 0;
    uint32_t lastBlockLength = 0;
    int32_t feederStart = 0;
    int32_t nextBlock = 0;  // completion-routine mode
    std::atomic<bool> stopRequest{false};
    std::atomic<bool> loop{false};
    bool threadMode = false;
    std::atomic<bool> feederFinished{false};
    std::atomic<bool> feederStarted{false};  // the feeder has queued its first block, or ran out
    std::shared_ptr<platform::Event> completionEvent;
    platform::ThreadHandle feederThread = nullptr;
    uint32_t storedVolume = kInitialVolume;

  private:
    void PlayWithFeeder();
    void PlayWithCompletions();
    // Lets go of a stream whose start failed: nothing more is queued, what was plays out.
    void Abandon();
    bool QueueBlock(int32_t index);

    static void Feeder(void* player);
    static void Completion(platform::WaveOutHandle stream, uintptr_t instance, WaveHeader* header);
};

}  // namespace bonko
