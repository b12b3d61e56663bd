// The music player: block table, both ways of keeping blocks queued, pause, stop and volume.
#include "audio/wave_player.h"

#include <new>
#include <thread>

#include "audio/output.h"
#include "platform/clock.h"

namespace bonko {

using platform::kHeaderDone;
using platform::WaveResult;

namespace {

void EndAtOnce(void*) {}

bool IsDone(const WaveHeader& header) {
    return header.flags.load() & kHeaderDone;
}

}  // namespace

WavePlayer::WavePlayer() {
    if (platform::ThreadHandle probe = platform::StartThread(&EndAtOnce, nullptr)) {
        threadMode = true;
        platform::CloseThread(probe);
    }
}

WavePlayer::~WavePlayer() {
    ReleaseBlocks();
    Stop();
    ReleaseSamples();
}

bool WavePlayer::PrepareBlocks() {
    const uint64_t bytesPerSecond =
        uint64_t(format.channels) * (format.bitsPerSample / 8) * format.samplesPerSec;
    ReleaseBlocks();
    if (bytesPerSecond == 0 || bytesPerSecond > UINT32_MAX) return false;
    const uint32_t second = uint32_t(bytesPerSecond);
    const uint32_t whole = length / second, rest = length % second;
    int32_t count = int32_t(whole + (rest > 0 ? 1 : 0));
    uint32_t blockLength = second, last = rest > 0 ? rest : second;
    // A track of one block could not keep two queued and would loop with a gap: its halves
    // take turns instead.
    const uint32_t align = format.blockAlign ? format.blockAlign : 1;
    if (count == 1 && length / align >= 2) {
        count = 2;
        blockLength = (length / align + 1) / 2 * align;
        last = length - blockLength;
    }
    if (count == 0) return true;
    blocks.reset(new (std::nothrow) WaveHeader[size_t(count)]());
    if (!blocks) return false;
    for (int32_t i = 0; i < count; ++i) {
        WaveHeader& b = blocks[size_t(i)];
        b.data = samples + size_t(i) * blockLength;
        b.length = i == count - 1 ? last : blockLength;
        b.user = reinterpret_cast<uintptr_t>(this);
    }
    blockCount = count;
    lastBlockLength = last;
    return true;
}

bool WavePlayer::QueueBlock(int32_t index) {
    return blocks && index >= 0 && index < blockCount && audio::Queue(stream, blocks[size_t(index)]);
}

void WavePlayer::Play(bool looping) {
    if (!loaded) return;
    if (paused) {
        platform::WaveOutRestart(stream);
        paused = false;
        playing.store(true);
        return;
    }
    if (playing.load()) return;
    // A play without loop that has run out still holds its silent stream.
    if (stream) Stop();
    loop.store(looping);
    stopRequest.store(false);
    if (threadMode)
        PlayWithFeeder();
    else
        PlayWithCompletions();
}

void WavePlayer::PlayWithFeeder() {
    completionEvent = platform::CreateAutoResetEvent();
    if (!audio::OpenOnDefaultOutput(&stream, format, completionEvent)) {
        completionEvent.reset();
        return;
    }
    feederStart = 0;
    if (!QueueBlock(0)) {
        Abandon();
        return;
    }
    feederFinished.store(false);
    feederStarted.store(false);
    playing.store(true);
    feederThread = platform::StartThread(&Feeder, this);
    // Until the feeder has taken its first turn, a stop in the same frame would find one block
    // queued or two depending on how the threads ran, and drain one second or two. Waiting for
    // that turn (it queues block 1 at once) makes the stop's length the same every time.
    while (feederThread && !feederStarted.load())
        std::this_thread::yield();
    if (!feederThread) {
        // Block 0 plays out and Stop closes the stream; from now on the completion routine
        // keeps the music going.
        feederFinished.store(true);
        completionEvent->Close();
        threadMode = false;
    }
}

void WavePlayer::PlayWithCompletions() {
    if (!audio::OpenOnDefaultOutput(&stream, format, &Completion, reinterpret_cast<uintptr_t>(this))) return;
    nextBlock = 2;
    if (!QueueBlock(0) || (blockCount > 1 && !QueueBlock(1))) {
        Abandon();
        return;
    }
    playing.store(true);
}

void WavePlayer::Abandon() {
    stopRequest.store(true);
    audio::CloseWhenDrained(stream);
    completionEvent.reset();
}

void WavePlayer::Feeder(void* context) {
    WavePlayer& w = *static_cast<WavePlayer*>(context);
    const int32_t count = w.blockCount;
    int32_t next = w.feederStart, current = w.feederStart;
    bool ranOut = false;
    // Wakes for every finished block, and for a stop request (Stop sets the event too).
    const auto waitUntilDone = [&](int32_t block) {
        while (!IsDone(w.blocks[size_t(block)]) && !w.stopRequest.load())
            w.completionEvent->Wait();
    };
    while (!w.stopRequest.load()) {
        if (next + 1 == count) {
            if (!w.loop.load()) {
                ranOut = true;
                break;
            }
            next = -1;
        }
        ++next;
        w.QueueBlock(next);
        w.feederStarted.store(true);
        waitUntilDone(current);
        current = (current + 1) % count;
    }
    w.feederStarted.store(true);
    if (ranOut) {
        waitUntilDone(count - 1);
        if (!w.stopRequest.load()) w.playing.store(false);
    }
    w.completionEvent->Close();
    w.feederFinished.store(true);  // the last touch: Stop may free the player after it
}

void WavePlayer::Completion(platform::WaveOutHandle, uintptr_t, WaveHeader* header) {
    auto* w = reinterpret_cast<WavePlayer*>(header->user);
    // Stop, not pause, ends the refilling: a block finishing just as the music pauses must
    // still be followed by the next one, or the music would come back a block short.
    if (!w || w->stopRequest.load()) return;
    if (w->nextBlock >= w->blockCount) {
        if (!w->loop.load()) {
            if (header == &w->blocks[size_t(w->blockCount - 1)]) w->playing.store(false);
            return;
        }
        w->nextBlock = 0;
    }
    w->QueueBlock(w->nextBlock);
    ++w->nextBlock;
}

void WavePlayer::Pause() {
    if (!playing.load() || !loaded) return;
    platform::WaveOutPause(stream);
    paused = true;
    playing.store(false);
}

void WavePlayer::Stop() {
    if (!stream) return;
    if (paused) {
        platform::WaveOutRestart(stream);
        paused = false;
        playing.store(true);
    }
    loop.store(false);
    stopRequest.store(true);
    playing.store(false);
    // The feeder ends before the stream closes, so that it never queues on a closed stream.
    if (feederThread) {
        completionEvent->Set();
        // The feeder closes the event as it ends. Waiting for that, rather than sleeping until it
        // has, takes no more time than the feeder needs, and on a virtual clock it takes none.
        completionEvent->WaitClosed(audio::kWaitLimitMs);
        while (!feederFinished.load())
            std::this_thread::yield();
        platform::CloseThread(feederThread);
        feederThread = nullptr;
    }
    audio::CloseWhenDrained(stream);
    completionEvent.reset();
}

uint32_t WavePlayer::GetVolume() {
    uint32_t volume = 0;
    if (stream && platform::WaveOutGetVolume(stream, &volume) == WaveResult::Ok) return volume;
    return storedVolume;
}

void WavePlayer::SetVolume(uint32_t volume) {
    if (stream) platform::WaveOutSetVolume(stream, volume);
    storedVolume = volume;
}

void WavePlayer::ReleaseBlocks() {
    if (!blocks) return;
    Stop();
    blocks.reset();
    blockCount = 0;
    lastBlockLength = 0;
}

}  // namespace bonko
