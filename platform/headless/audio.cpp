// Virtual wave-out output of the headless backend: pulled by tests or by the virtual clock,
// mixed deterministically, with a log of every block and the mixed samples kept for inspection.
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/wave_out_core.h"

namespace bonko {
namespace {

using platform::AudioFormat;
using platform::WaveHeader;
using platform::WaveResult;
using platform::WaveStream;
using platform::waveout::Finished;

constexpr int kClockListener = 4;  // our id among the virtual clock's listeners
constexpr uint32_t kDefaultSettleMs = 2000;
// A looping block of no length would finish forever without playing anything.
constexpr int kMaxEmptyFinishesPerRender = 1000;

// Both counters refer to the head block. `phase` gains the source rate per output frame and gives
// up one output rate per source frame consumed, so it holds the fraction carried over.
struct HeadlessStream : WaveStream {
    int id = 0;
    uint32_t framePos = 0;  // source frames of the head block already played
    uint64_t phase = 0;     // sample-and-hold resampler position, in [0, output rate)
    ~HeadlessStream() override;
};

class HeadlessWaveOut final : public platform::waveout::WaveOutCore {
  public:
    // Registering stores the callback without calling it, so construction does not reenter
    // Output() while its static is still being initialised.
    HeadlessWaveOut() { TieToClock(true); }

    static void TieToClock(bool tied);

    void Reset() {
        // Waits for a running render to end. A completion routine must not call this, because
        // Render holds renderMutex_ while it delivers.
        std::scoped_lock lock(renderMutex_, mutex_);
        // Destroying the streams logs their Close events, so this comes before the log is cleared;
        // the other order would leave those events in the fresh log.
        streams_.clear();
        config_ = {};
        log_.clear();
        capture_.clear();
        capturing_ = false;
        nextId_ = 1;
        failOpens_ = 0;
        failWrites_ = false;
        settleMs_ = kDefaultSettleMs;
        rendered_ = 0;
        msRemainder_ = 0;
    }

    void Configure(const headless::AudioConfig& config) {
        std::scoped_lock lock(renderMutex_, mutex_);
        config_ = config;
        if (config_.rate == 0) config_.rate = 44100;
        // A phase kept from a higher rate could exceed the new one, and the unsigned subtraction
        // in FramesToFinish needs phase < rate.
        for (const auto& s : streams_)
            static_cast<HeadlessStream&>(*s).phase = 0;
    }

    void RenderMs(uint32_t ms) {
        uint64_t frames;
        {
            std::lock_guard lock(mutex_);
            // Carries thousandths of a frame between calls: at 44100 Hz, 1 ms gives 44 frames and
            // remainder 100. The tenth such call has 900 + 44100 = 45000, hence 45 frames, and the
            // ten together give exactly 441.
            const uint64_t scaled = uint64_t(ms) * config_.rate + msRemainder_;
            frames = scaled / 1000;
            msRemainder_ = scaled % 1000;
        }
        Render(frames);
    }

    void Render(uint64_t frames);

    template <typename F>
    auto Locked(F f) {
        // `f` runs with mutex_ held, so it must use the fields directly and not call a method that
        // locks again. Results come back by value, as snapshots.
        std::lock_guard lock(mutex_);
        return f();
    }

    void Log(headless::AudioEventKind kind, int id, const WaveHeader* header) {
        log_.push_back({kind, id, header});
    }

    std::vector<headless::AudioEvent> log_;
    std::vector<int16_t> capture_;
    bool capturing_ = false;
    int failOpens_ = 0;
    bool failWrites_ = false;
    uint32_t settleMs_ = kDefaultSettleMs;
    uint64_t rendered_ = 0;

  protected:
    uint32_t CountDevices() override {
        std::lock_guard lock(mutex_);
        return config_.devices;
    }

    std::unique_ptr<WaveStream> NewStream(const AudioFormat&) override {
        // An injected failure uses up no stream number and leaves no log entry.
        if (failOpens_ > 0) {
            --failOpens_;
            return nullptr;
        }
        auto stream = std::make_unique<HeadlessStream>();
        stream->id = nextId_++;
        Log(headless::AudioEventKind::Open, stream->id, nullptr);
        return stream;
    }

    void Queued(WaveStream& stream, WaveHeader& header) override {
        Log(headless::AudioEventKind::Write, static_cast<HeadlessStream&>(stream).id, &header);
    }

    void Dropped(WaveStream& stream) override {
        auto& s = static_cast<HeadlessStream&>(stream);
        // Otherwise the next block would start partway in, at the dropped block's position.
        s.framePos = 0;
        s.phase = 0;
    }

    WaveResult CheckWrite(WaveStream&, WaveHeader&) override {
        return failWrites_ ? WaveResult::Error : WaveResult::Ok;
    }

  private:
    // Output frames until the head block of `s` has played through.
    uint64_t FramesToFinish(const HeadlessStream& s) const {
        const uint32_t frames = s.head->length / s.format.blockAlign;
        if (s.framePos >= frames) return 0;
        // Rounds up to whole output frames. One source frame at 8000 Hz with output at 44100 needs
        // (44100 + 7999) / 8000 = 6; six steps leave phase 48000 - 44100 = 3900, which shortens
        // the wait for the next block.
        const uint64_t rest = uint64_t(frames - s.framePos) * config_.rate - s.phase;
        return (rest + s.format.samplesPerSec - 1) / s.format.samplesPerSec;
    }

    // Plays `count` output frames of the head block of `s` into `out` (stereo).
    void Pull(HeadlessStream& s, int16_t* out, uint64_t count) {
        const uint8_t* data = s.head->data;
        const uint32_t align = s.format.blockAlign;
        // `count` must not exceed FramesToFinish(s), or framePos would run past the block's data.
        for (uint64_t i = 0; i < count; ++i) {
            int16_t left, right;
            std::memcpy(&left, data + size_t(s.framePos) * align, 2);
            if (s.format.channels == 2)
                std::memcpy(&right, data + size_t(s.framePos) * align + 2, 2);
            else
                right = left;
            out[2 * i] = left;
            out[2 * i + 1] = right;
            s.phase += s.format.samplesPerSec;
            s.framePos += uint32_t(s.phase / config_.rate);
            s.phase %= config_.rate;
        }
    }

    // Takes every played-through head block off `s`; the resampler carries into the next one.
    void FinishPlayed(HeadlessStream& s, std::vector<Finished>& finished) {
        // When the source is faster than the output, framePos can overshoot. A 3-frame block at
        // 44100 Hz on a 22050 Hz output takes 2 output frames and ends at framePos 4, so the next
        // block starts at frame 1. The loop also finishes following blocks that are shorter than
        // the overshoot.
        while (s.head && s.framePos >= s.head->length / s.format.blockAlign) {
            s.framePos -= s.head->length / s.format.blockAlign;
            // Logged first, while s.head still points to the finished block.
            Log(headless::AudioEventKind::Done, s.id, s.head);
            FinishHead(s, finished);
        }
        // With the queue dry there is nothing to carry into, so a block written later starts at
        // its first frame.
        if (!s.head) s.framePos = 0, s.phase = 0;
    }

    void Settle() {
        std::vector<std::shared_ptr<platform::Event>> events;
        uint32_t timeout;
        {
            // The events are copied as shared pointers and awaited after the lock is released, so
            // that a fed thread can take mutex_ to queue its next block. The timeout applies to
            // each event separately.
            std::lock_guard lock(mutex_);
            timeout = settleMs_;
            for (const auto& s : streams_)
                if (s->event) events.push_back(s->event);
        }
        if (timeout == 0) return;
        for (const auto& e : events)
            e->WaitUntilIdle(timeout);
    }

    std::mutex renderMutex_;  // one render at a time; taken before mutex_
    headless::AudioConfig config_;
    int nextId_ = 1;
    uint64_t msRemainder_ = 0;
    std::vector<int32_t> mix_;
    std::vector<int16_t> pulled_;
};

// Never destroyed: players and pools that live until exit still close their streams then.
HeadlessWaveOut& Output() {
    static HeadlessWaveOut& output = *new HeadlessWaveOut;
    return output;
}

HeadlessStream::~HeadlessStream() {
    // Takes no lock: Reset destroys streams with mutex_ already held.
    Output().Log(headless::AudioEventKind::Close, id, nullptr);
}

// Advances in stretches that end where the nearest head block ends, so that a block queued on
// completion joins the mix at that very frame.
void HeadlessWaveOut::Render(uint64_t frames) {
    std::lock_guard render(renderMutex_);
    std::vector<Finished> finished;
    int emptyFinishes = 0;
    for (;;) {
        Settle();
        {
            std::lock_guard lock(mutex_);
            std::vector<HeadlessStream*> active;
            for (const auto& base : streams_) {
                auto* s = static_cast<HeadlessStream*>(base.get());
                if (!s->paused && s->head) active.push_back(s);
            }
            uint64_t step = frames;
            for (HeadlessStream* s : active)
                step = std::min(step, FramesToFinish(*s));
            // A zero step means that a head block has nothing left to play or that no frames
            // remain. Past the limit, one frame is forced through, so endless empty blocks cannot
            // stall the render.
            if (step == 0 && ++emptyFinishes > kMaxEmptyFinishesPerRender) {
                if (frames == 0) break;
                step = 1;
            }
            if (step > 0) {
                // Sums are kept in 32 bits and saturated once at the end. With no active stream
                // the stretch is silence, yet it still counts as rendered and is captured.
                mix_.assign(size_t(step) * 2, 0);
                pulled_.resize(size_t(step) * 2);
                for (HeadlessStream* s : active) {
                    // Happens on a forced step; pulling here would read beyond the block.
                    if (FramesToFinish(*s) == 0) continue;
                    Pull(*s, pulled_.data(), step);
                    platform::waveout::MixStereo(mix_.data(), pulled_.data(), size_t(step), s->volume);
                }
                if (capturing_) {
                    const size_t at = capture_.size();
                    capture_.resize(at + mix_.size());
                    platform::waveout::Saturate(capture_.data() + at, mix_.data(), mix_.size());
                }
                rendered_ += step;
                frames -= step;
            }
            for (HeadlessStream* s : active)
                FinishPlayed(*s, finished);
        }
        // Completions earn another pass even with no frames left, so empty blocks queued by them
        // still finish in this call.
        if (finished.empty() && frames == 0) break;
        // Runs without mutex_, so completion routines can queue blocks.
        Deliver(finished);
    }
    // Lets fed threads react to the last completions before the caller goes on.
    Settle();
}

void HeadlessWaveOut::TieToClock(bool tied) {
    if (tied)
        headless::SetClockListener(kClockListener, [](uint32_t ms) { Output().RenderMs(ms); });
    else
        headless::SetClockListener(kClockListener, nullptr);
}

}  // namespace

platform::waveout::WaveOutCore& platform::waveout::Backend() {
    return Output();
}

void headless::TieAudioToClock(bool tied) {
    HeadlessWaveOut::TieToClock(tied);
}
void headless::ConfigureAudio(const AudioConfig& config) {
    Output().Configure(config);
}
void headless::RenderAudio(uint32_t ms) {
    Output().RenderMs(ms);
}
void headless::RenderAudioFrames(uint32_t frames) {
    Output().Render(frames);
}

uint64_t headless::RenderedAudioFrames() {
    return Output().Locked([] { return Output().rendered_; });
}

void headless::SetAudioCapture(bool capture) {
    Output().Locked([&] { Output().capturing_ = capture; });
}

std::vector<int16_t> headless::CapturedAudio() {
    return Output().Locked([] { return Output().capture_; });
}

void headless::ClearCapturedAudio() {
    Output().Locked([] { Output().capture_.clear(); });
}

void headless::SetAudioSettleTimeout(uint32_t ms) {
    Output().Locked([&] { Output().settleMs_ = ms; });
}

std::vector<headless::AudioEvent> headless::AudioLog() {
    return Output().Locked([] { return Output().log_; });
}

void headless::ClearAudioLog() {
    Output().Locked([] { Output().log_.clear(); });
}

size_t headless::OpenAudioStreams() {
    return Output().OpenStreams();
}

void headless::FailAudioOpens(int count) {
    Output().Locked([&] { Output().failOpens_ = count; });
}

void headless::FailAudioWrites(bool fail) {
    Output().Locked([&] { Output().failWrites_ = fail; });
}

void headless::ResetAudio() {
    Output().Reset();
    // Reset leaves the clock listener alone, so a test that untied it is undone here.
    TieAudioToClock(true);
}

}  // namespace bonko
