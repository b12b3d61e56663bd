// Wave-out over SDL2: one device opened once, a callback that converts each stream with an
// SDL_AudioStream, scales it by its volume and sums with saturation, and a thread of its own
// that gives the completions (never the callback: completion routines call back into us).
#include <SDL.h>

#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/sdl/sdl_audio.h"
#include "platform/wave_out_core.h"

namespace bonko {
namespace {

using platform::AudioFormat;
using platform::WaveHeader;
using platform::WaveStream;
using waveout::Finished;

constexpr int kWantedRate = 44100;
constexpr Uint16 kBufferFrames = 1024;  // 23 ms at 44.1 kHz: an effect starts within about that
constexpr uint32_t kPutBytes = 8192;    // source bytes handed to a converter at a time
constexpr int kOutFrameBytes = 4;       // stereo 16-bit

struct SdlStream : WaveStream {
    SDL_AudioStream* converter = nullptr;
    WaveHeader* feed = nullptr;  // first queued block not yet wholly put into the converter
    uint64_t framesPut = 0;      // source frames
    uint64_t framesGot = 0;      // output frames
    bool flushed = false;
    ~SdlStream() override {
        if (converter) SDL_FreeAudioStream(converter);
    }
};

class SdlWaveOut final : public waveout::WaveOutCore {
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
        if (device_) SDL_CloseAudioDevice(device_);  // waits for a callback under way
        device_ = 0;
        StopDeliveries();
        {
            std::lock_guard lock(mutex_);
            streams_.clear();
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
        stream->converter = SDL_NewAudioStream(AUDIO_S16LSB, Uint8(format.channels),
                                               int(format.samplesPerSec), AUDIO_S16SYS, 2, int(rate_));
        if (!stream->converter) return nullptr;
        return stream;
    }

    void Queued(WaveStream& stream, WaveHeader& header) override {
        auto& s = static_cast<SdlStream&>(stream);
        if (!s.feed) s.feed = &header;
    }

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
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    static void Callback(void* self, Uint8* out, int bytes) {
        static_cast<SdlWaveOut*>(self)->Mix(reinterpret_cast<int16_t*>(out),
                                            uint32_t(bytes / kOutFrameBytes));
    }

    void MixLocked(int16_t* out, uint32_t frames) {
        if (sum_.size() < size_t(frames) * 2) {
            sum_.resize(size_t(frames) * 2);
            pulled_.resize(size_t(frames) * 2);
        }
        std::fill_n(sum_.begin(), size_t(frames) * 2, 0);
        const int wanted = int(frames) * kOutFrameBytes;
        for (const auto& base : streams_) {
            auto& s = static_cast<SdlStream&>(*base);
            if (s.paused) continue;
            Feed(s, wanted);
            if (!s.head && s.flushed && SDL_AudioStreamAvailable(s.converter) == 0) continue;
            const int got = std::max(SDL_AudioStreamGet(s.converter, pulled_.data(), wanted), 0);
            waveout::MixStereo(sum_.data(), pulled_.data(), size_t(got / kOutFrameBytes), s.volume);
            s.framesGot += uint64_t(got / kOutFrameBytes);
            // A block has played when the output reached the frame its end converts to, or
            // when everything put has come out.
            const bool drained = s.flushed && SDL_AudioStreamAvailable(s.converter) == 0;
            while (s.head && s.head != s.feed && (drained || s.framesGot >= s.head->reserved))
                FinishHead(s, finished_);
        }
        waveout::Saturate(out, sum_.data(), size_t(frames) * 2);
        mixed_ += frames;
        if (!finished_.empty()) haveFinished_.store(true);
    }

    // Puts queued PCM into the converter until it can give `wanted` bytes or nothing is left;
    // at the end of what is queued the converter is flushed so that its last frames come out.
    void Feed(SdlStream& s, int wanted) {
        const uint32_t align = s.format.blockAlign;
        while (s.feed && SDL_AudioStreamAvailable(s.converter) < wanted) {
            WaveHeader& h = *s.feed;
            const uint32_t usable = h.length / align * align;
            const uint32_t chunk =
                std::min(usable - std::min(h.bytesDone, usable), kPutBytes / align * align);
            if (chunk > 0) {
                if (SDL_AudioStreamPut(s.converter, h.data + h.bytesDone, int(chunk)) != 0) break;
                h.bytesDone += chunk;
                s.framesPut += chunk / align;
                s.flushed = false;
            }
            if (h.bytesDone >= usable) {
                h.reserved = s.framesPut * rate_ / s.format.samplesPerSec;
                s.feed = h.next;
            }
        }
        if (!s.feed && !s.flushed && SDL_AudioStreamAvailable(s.converter) < wanted) {
            SDL_AudioStreamFlush(s.converter);
            s.flushed = true;
        }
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
                wake_.wait(lock, [&] { return quit_ || !finished_.empty(); });
                if (quit_) return;
                batch.swap(finished_);
            }
            Deliver(batch);
        }
    }

    std::mutex startMutex_;  // taken before mutex_
    State state_ = State::NotTried;
    SDL_AudioDeviceID device_ = 0;
    uint32_t rate_ = 0;
    std::vector<int32_t> sum_;
    std::vector<int16_t> pulled_;
    std::vector<Finished> finished_;
    std::atomic<bool> haveFinished_{false};
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread deliverer_;
    uint64_t mixed_ = 0;
};

// Never destroyed: streams of objects that live until exit may still be closed late.
SdlWaveOut& Output() {
    static SdlWaveOut& output = *new SdlWaveOut;
    return output;
}

}  // namespace

waveout::WaveOutCore& waveout::Backend() {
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
