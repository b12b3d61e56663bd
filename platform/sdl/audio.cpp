// Wave-out over SDL2: one device opened once; a callback that converts the streams with
// SDL_AudioStreams to the device's format, scales them by their volumes and sums them with
// saturation; and a thread of its own that gives the completions (never the callback:
// completion routines call back into us).
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/sdl/sdl.h"
#include "platform/wave_out_core.h"

namespace bonko {
namespace {

using platform::AudioFormat;
using platform::WaveHeader;
using platform::WaveStream;
using platform::waveout::Finished;

constexpr int kWantedRate = 44100;
constexpr Uint16 kBufferFrames = 1024;  // 23 ms at 44.1 kHz: an effect starts within about that
constexpr int kOutFrameBytes = 4;       // stereo 16-bit
constexpr int kMaxPutsPerCallback = 16;
// A device whose callback has not asked for sound for this long is taken for gone (SDL's audio
// was shut down, or the device went away); the notification thread looks this often.
constexpr std::chrono::milliseconds kSilentDeviceIsGone{500};
constexpr std::chrono::milliseconds kGoneCheck{100};

// Streams of one rate share a converter: the conversion is linear, so summing them first and
// converting the sum once sounds the same, and resampling 32 voices one by one would cost ten
// times the budget. The sum is stereo and each stream goes into it scaled by its own volume, so a
// stream keeps its group for life: a volume change applies to what it hands over from then on,
// while what the converter already holds of it plays out at the old volume. (Groups by volume
// would move a stream whose volume changes, and for the converter's latency it would be heard
// from both groups at once.)
struct MixGroup {
    uint32_t id = 0;
    uint32_t rate = 0;
    SDL_AudioStream* converter = nullptr;
    uint64_t framesPut = 0;  // at the group's rate
    uint64_t framesGot = 0;  // at the device's rate
    ~MixGroup() {
        if (converter) SDL_FreeAudioStream(converter);
    }
};

// Queued blocks are marked, once their last frame has gone into a group, with that group's id
// (WaveHeader::loops) and the output frame at which they will have played (reserved);
// bytesDone is how much of the block has gone in.
struct SdlStream : WaveStream {
    MixGroup* group = nullptr;
    WaveHeader* feed = nullptr;  // first queued block not yet wholly handed to a group
};

// Adds `frames` frames of a mono or stereo stream to a stereo sum, scaled by the 32-bit volume.
void AddToStereo(int32_t* sum, const int16_t* src, uint32_t frames, uint16_t channels, uint32_t volume) {
    if (channels == 2) {
        platform::waveout::MixStereo(sum, src, frames, volume);
        return;
    }
    const int32_t left = platform::waveout::ChannelGain(volume & 0xFFFF),
                  right = platform::waveout::ChannelGain(volume >> 16);
    for (uint32_t i = 0; i < frames; ++i) {
        sum[2 * i] += (src[i] * left) >> 16;
        sum[2 * i + 1] += (src[i] * right) >> 16;
    }
}

// Adds `count` samples scaled by `gain` (1/65536) to `sum`.
void AddScaled(int32_t* sum, const int16_t* src, uint32_t count, int32_t gain) {
    if (gain == 65536) {
        for (uint32_t i = 0; i < count; ++i)
            sum[i] += src[i];
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        sum[i] += (src[i] * gain) >> 16;
}

class SdlWaveOut final : public platform::waveout::WaveOutCore {
  public:
    void Mix(int16_t* out, uint32_t frames) {
        {
            std::lock_guard lock(mutex_);
            MixLocked(out, frames);
        }
        if (haveFinished_.exchange(false)) wake_.notify_one();
    }

    void Close() {
        std::lock_guard start(startMutex_);
        watching_.store(false);
        if (device_) SDL_CloseAudioDevice(device_);  // waits for a callback under way
        device_ = 0;
        StopDeliveries();
        {
            std::lock_guard lock(mutex_);
            streams_.clear();
            groups_.clear();
            finished_.clear();
            mixed_ = 0;
        }
        if (state_ == State::Running) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state_ = State::NotTried;
        rate_ = 0;
    }

    bool StartWithoutDevice(uint32_t rate) {
        std::lock_guard start(startMutex_);
        if (state_ == State::Running || rate == 0) return false;
        rate_ = rate;
        StartDeliveries();
        state_ = State::Manual;
        return true;
    }

    uint32_t Rate() {
        std::lock_guard start(startMutex_);
        return rate_;
    }

    uint64_t Mixed() {
        std::lock_guard lock(mutex_);
        return mixed_;
    }

  protected:
    uint32_t CountDevices() override {
        std::lock_guard start(startMutex_);
        if (state_ == State::NotTried) state_ = OpenDevice() ? State::Running : State::NoDevice;
        return state_ == State::NoDevice ? 0 : 1;
    }

    std::unique_ptr<WaveStream> NewStream(const AudioFormat& format) override {
        auto stream = std::make_unique<SdlStream>();
        stream->format = format;
        stream->group = GroupFor(format.samplesPerSec);
        if (!stream->group) return nullptr;
        return stream;
    }

    void Queued(WaveStream& stream, WaveHeader& header) override {
        auto& s = static_cast<SdlStream&>(stream);
        if (!s.feed) s.feed = &header;
    }

    void Dropped(WaveStream& stream) override { static_cast<SdlStream&>(stream).feed = nullptr; }

  private:
    enum class State { NotTried, Running, NoDevice, Manual };

    // With no sound card, or SDL's dummy driver, the game plays silent: no device, no message.
    bool OpenDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        const char* driver = SDL_GetCurrentAudioDriver();
        SDL_AudioSpec want{}, have{};
        want.freq = kWantedRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kBufferFrames;
        want.callback = &Callback;
        want.userdata = this;
        if (driver && std::strcmp(driver, "dummy") != 0)
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!device_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        rate_ = uint32_t(have.freq);
        StartDeliveries();
        lastPull_.store(Now());
        watching_.store(true);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    static void Callback(void* self, Uint8* out, int bytes) {
        auto& output = *static_cast<SdlWaveOut*>(self);
        output.lastPull_.store(Now());
        output.Mix(reinterpret_cast<int16_t*>(out), uint32_t(bytes / kOutFrameBytes));
    }

    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Judged by our own record of the callbacks: asking SDL from this thread could race the
    // shutdown that takes the device away.
    bool DeviceGone() const {
        return watching_.load() && Now() - lastPull_.load() > kSilentDeviceIsGone.count();
    }

    // Everything queued counts as played once the device is gone, so that closes complete and
    // whoever waits for a block goes on. Mutex held.
    void FinishEverything() {
        for (const auto& base : streams_) {
            auto& s = static_cast<SdlStream&>(*base);
            while (s.head)
                FinishHead(s, finished_);
            s.feed = nullptr;
        }
    }

    // The group for streams of `rate`, made when none exists yet.
    MixGroup* GroupFor(uint32_t rate) {
        for (const auto& g : groups_)
            if (g->rate == rate) return g.get();
        auto g = std::make_unique<MixGroup>();
        g->id = nextGroupId_++;
        g->rate = rate;
        g->converter = SDL_NewAudioStream(AUDIO_S16SYS, 2, int(rate), AUDIO_S16SYS, 2, int(rate_));
        if (!g->converter) return nullptr;
        groups_.push_back(std::move(g));
        return groups_.back().get();
    }

    MixGroup* GroupById(uint32_t id) const {
        for (const auto& g : groups_)
            if (g->id == id) return g.get();
        return nullptr;
    }

    // Blocks handed to `g` whose end has not come out of its converter yet.
    bool Owes(const MixGroup& g) const {
        for (const auto& base : streams_) {
            const auto& s = static_cast<const SdlStream&>(*base);
            for (const WaveHeader* h = s.head; h && h != s.feed; h = h->next)
                if (h->loops == g.id) return true;
        }
        return false;
    }

    // A group takes input while one of its streams has PCM to give, or while it owes blocks
    // (silence then pushes their end through the converter).
    bool NeedsInput(const MixGroup& g) const {
        for (const auto& base : streams_) {
            const auto& s = static_cast<const SdlStream&>(*base);
            if (s.group == &g && s.feed && !s.paused) return true;
        }
        return Owes(g);
    }

    void MixLocked(int16_t* out, uint32_t frames) {
        if (sum_.size() < size_t(frames) * 2) sum_.resize(size_t(frames) * 2);
        if (pulled_.size() < size_t(frames) * 2) pulled_.resize(size_t(frames) * 2);
        std::fill_n(sum_.begin(), size_t(frames) * 2, 0);
        const int wanted = int(frames) * kOutFrameBytes;
        for (const auto& g : groups_) {
            for (int puts = 0; puts < kMaxPutsPerCallback && SDL_AudioStreamAvailable(g->converter) < wanted;
                 ++puts) {
                if (!NeedsInput(*g)) break;
                PutSum(*g, uint32_t(uint64_t(frames) * g->rate / rate_) + 32);
            }
            const int got = std::max(SDL_AudioStreamGet(g->converter, pulled_.data(), wanted), 0);
            platform::waveout::MixStereo(sum_.data(), pulled_.data(), size_t(got / kOutFrameBytes),
                                         platform::kFullVolume);
            g->framesGot += uint64_t(got / kOutFrameBytes);
        }
        // A block has played once the output of its group passed the frame its end converts to.
        for (const auto& base : streams_) {
            auto& s = static_cast<SdlStream&>(*base);
            while (s.head && s.head != s.feed) {
                const MixGroup* g = GroupById(s.head->loops);
                if (g && g->framesGot < s.head->reserved) break;
                FinishHead(s, finished_);
            }
        }
        // Groups nobody uses any more go once they owe nothing.
        std::erase_if(groups_, [&](const auto& g) {
            return std::none_of(
                       streams_.begin(), streams_.end(),
                       [&](const auto& s) { return static_cast<const SdlStream&>(*s).group == g.get(); }) &&
                   !Owes(*g);
        });
        platform::waveout::Saturate(out, sum_.data(), size_t(frames) * 2);
        mixed_ += frames;
        if (!finished_.empty()) haveFinished_.store(true);
    }

    // Sums the next `frames` frames of every playing stream of the group, each at its volume, and
    // puts the sum into the group's converter.
    void PutSum(MixGroup& g, uint32_t frames) {
        const size_t samples = size_t(frames) * 2;
        premix_.assign(samples, 0);
        // Mono streams at a balanced volume are summed as mono and spread to both channels once:
        // half the work of adding each of them to both.
        centre_.assign(frames, 0);
        bool anyCentre = false;
        for (const auto& base : streams_) {
            auto& s = static_cast<SdlStream&>(*base);
            if (s.group != &g || s.paused) continue;
            const uint32_t align = s.format.blockAlign;
            for (uint32_t at = 0; s.feed && at < frames;) {
                WaveHeader& h = *s.feed;
                const uint32_t usable = h.length / align * align;
                const uint32_t n = std::min(frames - at, (usable - std::min(h.bytesDone, usable)) / align);
                const auto* src = reinterpret_cast<const int16_t*>(h.data + h.bytesDone);
                if (s.format.channels == 1 && (s.volume & 0xFFFF) == (s.volume >> 16)) {
                    AddScaled(centre_.data() + at, src, n, platform::waveout::ChannelGain(s.volume & 0xFFFF));
                    anyCentre = true;
                } else {
                    AddToStereo(premix_.data() + size_t(at) * 2, src, n, s.format.channels, s.volume);
                }
                h.bytesDone += n * align;
                at += n;
                if (h.bytesDone >= usable) {
                    h.loops = g.id;
                    h.reserved = (g.framesPut + at) * rate_ / g.rate;
                    s.feed = h.next;
                }
            }
        }
        if (anyCentre)
            for (uint32_t i = 0; i < frames; ++i) {
                premix_[2 * i] += centre_[i];
                premix_[2 * i + 1] += centre_[i];
            }
        premix16_.resize(samples);
        platform::waveout::Saturate(premix16_.data(), premix_.data(), samples);
        SDL_AudioStreamPut(g.converter, premix16_.data(), int(samples * 2));
        g.framesPut += frames;
    }

    void StartDeliveries() {
        quit_ = false;
        deliverer_ = std::thread([this] { DeliverLoop(); });
    }

    void StopDeliveries() {
        if (!deliverer_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        deliverer_.join();
    }

    void DeliverLoop() {
        std::vector<Finished> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, kGoneCheck, [&] { return quit_ || !finished_.empty(); });
                if (quit_) return;
                if (DeviceGone()) FinishEverything();
                batch.swap(finished_);
            }
            Deliver(batch);
        }
    }

    std::mutex startMutex_;  // taken before mutex_
    State state_ = State::NotTried;
    SDL_AudioDeviceID device_ = 0;
    uint32_t rate_ = 0;
    std::vector<std::unique_ptr<MixGroup>> groups_;
    uint32_t nextGroupId_ = 1;
    std::vector<int32_t> sum_, premix_, centre_;
    std::vector<int16_t> pulled_, premix16_;
    std::vector<Finished> finished_;
    std::atomic<bool> haveFinished_{false};
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread deliverer_;
    uint64_t mixed_ = 0;
    std::atomic<bool> watching_{false};  // a device's callback is expected
    std::atomic<int64_t> lastPull_{0};   // steady clock, ms
};

// Never destroyed: streams of objects that live until exit may still be closed late.
SdlWaveOut& Output() {
    static SdlWaveOut& output = *new SdlWaveOut;
    return output;
}

}  // namespace

platform::waveout::WaveOutCore& platform::waveout::Backend() {
    return Output();
}

void sdl::CloseAudio() {
    Output().Close();
}
bool sdl::StartAudioWithoutDevice(uint32_t rate) {
    return Output().StartWithoutDevice(rate);
}
void sdl::MixAudio(int16_t* stereo, uint32_t frames) {
    Output().Mix(stereo, frames);
}
uint32_t sdl::OutputRate() {
    return Output().Rate();
}
uint64_t sdl::MixedFrames() {
    return Output().Mixed();
}

}  // namespace bonko
