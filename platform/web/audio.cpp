// Wave-out in a page: the page's Web Audio node asks for each buffer of output (library.js calls
// bonko_web_audio_mix), which mixes the streams here with linear resampling to the rate it asks
// for, scaled by their volumes and saturated, and then gives the completions of the blocks that
// played out. Everything runs on the page's one thread, between the program's waits.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/wave_out_core.h"
#include "platform/web/internal.h"

namespace bonko {
namespace {

using platform::AudioFormat;
using platform::WaveStream;
using platform::waveout::Finished;

constexpr uint32_t kMaxFrames = 16384;

struct WebStream : WaveStream {
    uint32_t framePos = 0;  // source frames of the head block already played
    uint32_t phase = 0;     // position between two source frames, in [0, output rate)
};

class WebWaveOut final : public platform::waveout::WaveOutCore {
  public:
    // Mixes `frames` output frames at `rate` into the left and right halves of the buffer; null
    // for none. The rate is the output's own, which may differ from the one the streams opened
    // with (the page makes its context later).
    const float* Mix(uint32_t frames, uint32_t rate) {
        if (frames > kMaxFrames) frames = kMaxFrames;
        std::vector<Finished> finished;
        {
            std::lock_guard lock(mutex_);
            if (rate_ == 0 || rate == 0) return nullptr;
            if (rate != rate_) Retune(rate);
            PullAll(frames, finished);
            out_.resize(size_t(frames) * 2);
            for (uint32_t i = 0; i < frames; ++i) {
                out_[i] = float(std::clamp(acc_[2 * i], -32768, 32767)) / 32768.0f;
                out_[frames + i] = float(std::clamp(acc_[2 * i + 1], -32768, 32767)) / 32768.0f;
            }
        }
        Deliver(finished);
        return out_.data();
    }

    // Plays `ms` of every stream into nothing, at the output's rate (no output: nothing is open).
    void PlaySilently(uint32_t ms) {
        uint64_t frames = uint64_t(ms) * rate_ / 1000;
        while (frames > 0) {
            const uint32_t step = uint32_t(std::min<uint64_t>(frames, kMaxFrames));
            std::vector<Finished> finished;
            {
                std::lock_guard lock(mutex_);
                PullAll(step, finished);
            }
            Deliver(finished);
            frames -= step;
        }
    }

    // True when a stream has something to play now.
    bool Playing() {
        std::lock_guard lock(mutex_);
        for (const auto& s : streams_)
            if (!s->paused && s->head) return true;
        return false;
    }

  protected:
    uint32_t CountDevices() override {
        if (!asked_) {
            asked_ = true;
            rate_ = uint32_t(std::max(0, bonko_web_audio_rate()));
        }
        return rate_ ? 1 : 0;
    }

    std::unique_ptr<WaveStream> NewStream(const AudioFormat&) override {
        return std::make_unique<WebStream>();
    }

    void Dropped(WaveStream& stream) override {
        auto& s = static_cast<WebStream&>(stream);
        s.framePos = 0;
        s.phase = 0;
    }

  private:
    // The output's rate becomes `rate`: each stream keeps its place between two source frames.
    void Retune(uint32_t rate) {
        for (const auto& base : streams_) {
            auto& s = static_cast<WebStream&>(*base);
            s.phase = uint32_t(uint64_t(s.phase) * rate / rate_);
        }
        rate_ = rate;
    }

    // The sum of `frames` output frames of every stream that is not paused, in acc_.
    void PullAll(uint32_t frames, std::vector<Finished>& finished) {
        acc_.assign(size_t(frames) * 2, 0);
        for (const auto& base : streams_) {
            auto& s = static_cast<WebStream&>(*base);
            if (!s.paused) Pull(s, frames, finished);
        }
    }

    // Adds `frames` output frames of the stream to the sum, finishing the blocks it plays out.
    void Pull(WebStream& s, uint32_t frames, std::vector<Finished>& finished) {
        const int32_t left = platform::waveout::ChannelGain(s.volume & 0xFFFF),
                      right = platform::waveout::ChannelGain(s.volume >> 16);
        const uint32_t channels = s.format.channels, align = s.format.blockAlign,
                       from = s.format.samplesPerSec;
        // The weight of the next source frame, phase / rate in 1/65536, without a division.
        const uint64_t perPhase = (uint64_t(1) << 32) / rate_;
        for (uint32_t i = 0; i < frames && s.head; ++i) {
            const uint32_t count = s.head->length / align;
            if (s.framePos >= count) {
                s.framePos -= count;
                FinishHead(s, finished);
                --i;
                continue;
            }
            const auto* p = reinterpret_cast<const int16_t*>(s.head->data + size_t(s.framePos) * align);
            const bool last = s.framePos + 1 >= count;
            const int32_t weight = int32_t((s.phase * perPhase) >> 16);
            const auto at = [&](int c) {
                const int32_t a = p[c], b = last ? a : p[int(channels) + c];
                return a + int32_t((int64_t(b - a) * weight) >> 16);
            };
            const int32_t l = at(0), r = channels == 2 ? at(1) : l;
            acc_[2 * i] += (l * left) >> 16;
            acc_[2 * i + 1] += (r * right) >> 16;
            for (s.phase += from; s.phase >= rate_; s.phase -= rate_)
                ++s.framePos;
        }
        while (s.head && s.framePos >= s.head->length / align) {
            s.framePos -= s.head->length / align;
            FinishHead(s, finished);
        }
        if (!s.head) s.framePos = 0, s.phase = 0;
    }

    bool asked_ = false;
    uint32_t rate_ = 0;
    std::vector<int32_t> acc_;
    std::vector<float> out_;
};

WebWaveOut& Output() {
    static WebWaveOut& output = *new WebWaveOut;
    return output;
}

}  // namespace

platform::waveout::WaveOutCore& platform::waveout::Backend() {
    return Output();
}

void web::PlayAudioSilently(uint32_t ms) {
    Output().PlaySilently(ms);
}

void web::TellAudioPlaying() {
    static int told = -1;
    const int playing = Output().Playing() ? 1 : 0;
    if (playing != told) bonko_web_audio_playing(playing);
    told = playing;
}

}  // namespace bonko

extern "C" EMSCRIPTEN_KEEPALIVE const float* bonko_web_audio_mix(uint32_t frames, uint32_t rate) {
    return bonko::Output().Mix(frames, rate);
}
