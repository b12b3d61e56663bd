// The video of a play through FFmpeg's libraries: libvpx's VP9 in 4:4:4 (VP9 profile 1, so that
// the game's one-pixel colour edges stay sharp), libopus, the WebM muxer.
#include "tools/sim/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <vector>

namespace bonko::sim {
namespace {

// Encodes presented pictures and mixed sound into one WebM file, and can copy the mix to a WAV
// file. VideoWriter passes its calls to Impl, which holds the FFmpeg objects. SetPicture fills one
// held frame that VideoUntil sends as often as the constant frame rate needs; Resampled feeds a
// FIFO from which AudioFrames takes Opus frames; both paths end in Encode, which writes the
// packets. The first failure is kept, and Present and Mix do nothing after it. Finish has to come
// last, as it drains the encoders.
constexpr int kOpusRate = 48000;  // the only rates Opus takes are 48 kHz and its fractions
// Counted in frames: 10 * 60 = 600. It bounds how far back a seek must start decoding.
constexpr int kKeyframeEvery = 10 * kVideoFramesPerSecond;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A 16-bit stereo WAV file, its sizes written at the end.
class WavFile {
  public:
    bool Open(const std::string& path, uint32_t rate) {
        file_ = std::fopen(path.c_str(), "wb");
        rate_ = rate;
        // The empty header reserves the 44 bytes that Close fills in once the length is known.
        return file_ && Header(0);
    }
    bool Write(const int16_t* samples, size_t frames) {
        // Without an open file Write and Close report success, so callers need not ask whether a
        // WAV was wanted.
        if (!file_) return true;
        bytes_ += uint64_t(frames) * 4;
        return std::fwrite(samples, 4, frames, file_) == frames;
    }
    bool Close() {
        if (!file_) return true;
        // The header's size is fixed, so writing it again at the start leaves the samples
        // untouched. 48000 frames give 192000 data bytes and a RIFF size of 192036.
        const bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && Header(uint32_t(bytes_));
        // The member is cleared first so that the destructor does not close the file again. fclose
        // counts as well, since buffered bytes may fail only then.
        return std::fclose(std::exchange(file_, nullptr)) == 0 && ok;
    }
    ~WavFile() {
        if (file_) std::fclose(file_);
    }

  private:
    bool Header(uint32_t dataBytes) {
        uint8_t h[44];
        // WAV numbers are little-endian; writing them byte by byte gives that order on any
        // machine.
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                h[at + i] = uint8_t(v >> (8 * i));
        };
        auto put16 = [&](int at, uint16_t v) {
            h[at] = uint8_t(v);
            h[at + 1] = uint8_t(v >> 8);
        };
        std::memcpy(h, "RIFF", 4);
        // The RIFF size leaves out its own first eight bytes, hence 44 - 8 = 36 on top of the
        // data.
        put32(4, 36 + dataBytes);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);  // PCM
        put16(22, 2);
        put32(24, rate_);
        put32(28, rate_ * 4);
        put16(32, 4);
        put16(34, 16);
        std::memcpy(h + 36, "data", 4);
        put32(40, dataBytes);
        return std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    }
    std::FILE* file_ = nullptr;
    uint32_t rate_ = 0;
    uint64_t bytes_ = 0;
};

}  // namespace

// The pointers start null and FFmpeg's free functions accept that, so the destructor can clean up
// after an Open that stopped at any step.
struct VideoWriter::Impl {
    VideoOptions options;
    std::string failure;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;  // the frame shown now, in the encoder's format
    AVFrame* small = nullptr;    // the picture converted, before scaling
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;
    SwrContext* resample = nullptr;
    AVAudioFifo* fifo = nullptr;
    WavFile mix;
    int opusFrame = 960;     // samples an Opus frame
    int64_t framesOut = 0;   // video frames sent
    int64_t samplesIn = 0;   // mix frames taken
    int64_t samplesOut = 0;  // Opus samples sent
    bool headerWritten = false;

    ~Impl() {
        // Still owed only when Finish did not run. It must come before the output is closed and
        // the context freed.
        if (headerWritten) av_write_trailer(format);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&picture);
        av_frame_free(&small);
        av_frame_free(&sound);
        av_packet_free(&packet);
        sws_freeContext(convert);
        swr_free(&resample);
        if (fifo) av_audio_fifo_free(fifo);
        if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    bool Fail(const std::string& why) {
        // Only the first reason is kept, because later errors are often its consequences. The
        // constant false lets callers return the call directly.
        if (failure.empty()) failure = why;
        return false;
    }

    bool Open() {
        // FFmpeg's notes (the encoder's version) are not the simulator's to print; its warnings are.
        av_log_set_level(AV_LOG_WARNING);
        const int width = 240 * options.scale, height = 320 * options.scale;
        // The muxer is named outright, so the file name's ending does not matter.
        int code = avformat_alloc_output_context2(&format, nullptr, "webm", options.path.c_str());
        if (code < 0) return Fail("no WebM muxer: " + AvError(code));

        const AVCodec* vp9 = avcodec_find_encoder_by_name("libvpx-vp9");
        const AVCodec* opus = avcodec_find_encoder_by_name("libopus");
        if (!vp9 || !opus) return Fail("FFmpeg's libraries have no libvpx-vp9 or libopus encoder");

        video = avcodec_alloc_context3(vp9);
        video->width = width;
        video->height = height;
        // One tick is one frame, so a frame's pts is simply its number.
        video->time_base = {1, kVideoFramesPerSecond};
        video->framerate = {kVideoFramesPerSecond, 1};
        video->pix_fmt = AV_PIX_FMT_YUV444P;
        video->gop_size = kKeyframeEvery;
        video->bit_rate = 0;  // constant quality
        video->thread_count = 1;
        // swscale converts with BT.601 coefficients unless told otherwise, and these labels tell
        // players the same. Changing one without the other shifts the colours.
        video->colorspace = AVCOL_SPC_SMPTE170M;
        video->color_primaries = AVCOL_PRI_SMPTE170M;
        video->color_trc = AVCOL_TRC_SMPTE170M;
        video->color_range = AVCOL_RANGE_MPEG;
        // Asks for the codec's setup data apart from the packets, for the container's header. The
        // flag has an effect only when set before avcodec_open2.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* settings = nullptr;
        // Faster than the play on one core: libvpx's real-time mode at its fastest speed that
        // still keeps the pictures' edges (the test holds the frames to 35 dB PSNR).
        av_dict_set(&settings, "deadline", "realtime", 0);
        av_dict_set(&settings, "cpu-used", "8", 0);
        av_dict_set(&settings, "row-mt", "1", 0);
        av_dict_set(&settings, "crf", "30", 0);
        av_dict_set(&settings, "lag-in-frames", "0", 0);
        code = avcodec_open2(video, vp9, &settings);
        // avcodec_open2 leaves the entries it did not recognise in the dictionary, so it is freed
        // on success too.
        av_dict_free(&settings);
        if (code < 0) return Fail("cannot open the VP9 encoder: " + AvError(code));
        videoStream = avformat_new_stream(format, nullptr);
        avcodec_parameters_from_context(videoStream->codecpar, video);
        // Only a hint: avformat_write_header may choose another base, which is why Encode rescales
        // every packet.
        videoStream->time_base = video->time_base;

        audio = avcodec_alloc_context3(opus);
        audio->sample_rate = kOpusRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->bit_rate = 128000;
        audio->time_base = {1, kOpusRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        code = avcodec_open2(audio, opus, nullptr);
        if (code < 0) return Fail("cannot open the Opus encoder: " + AvError(code));
        audioStream = avformat_new_stream(format, nullptr);
        avcodec_parameters_from_context(audioStream->codecpar, audio);
        audioStream->time_base = audio->time_base;

        // Without a rate there is no resampler; Mix then drops its samples and Finish fills the
        // track with silence.
        if (options.audioRate > 0) {
            AVChannelLayout stereo;
            av_channel_layout_default(&stereo, 2);
            code = swr_alloc_set_opts2(&resample, &stereo, AV_SAMPLE_FMT_S16, kOpusRate, &stereo,
                                       AV_SAMPLE_FMT_S16, int(options.audioRate), 0, nullptr);
            if (code < 0 || swr_init(resample) < 0) return Fail("cannot resample the mix");
        }
        // Only a starting size, one second; av_audio_fifo_write enlarges the FIFO when needed.
        fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, 2, kOpusRate);

        // av_frame_get_buffer works out its buffers from the format and dimensions, so these are
        // set before it runs.
        picture = av_frame_alloc();
        picture->format = video->pix_fmt;
        picture->width = width;
        picture->height = height;
        sound = av_frame_alloc();
        sound->format = audio->sample_fmt;
        sound->sample_rate = kOpusRate;
        av_channel_layout_default(&sound->ch_layout, 2);
        // Known only once the encoder is open. The fallback of 960 samples is 20 ms at 48 kHz.
        opusFrame = audio->frame_size > 0 ? audio->frame_size : 960;
        sound->nb_samples = opusFrame;
        packet = av_packet_alloc();
        if (!fifo || !picture || !sound || !packet || av_frame_get_buffer(picture, 0) < 0 ||
            av_frame_get_buffer(sound, 0) < 0)
            return Fail("out of memory");
        // Black until the first picture.
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < height; ++y)
                std::memset(picture->data[plane] + y * picture->linesize[plane], plane == 0 ? 16 : 128,
                            width);
        small = av_frame_alloc();
        if (!small) return Fail("out of memory");
        small->format = AV_PIX_FMT_YUV444P;
        small->width = 240;
        small->height = 320;
        if (av_frame_get_buffer(small, 0) < 0) return Fail("out of memory");
        // Source and target have the same size, so this changes only the colour format; SetPicture
        // does the enlarging.
        convert = sws_getContext(240, 320, AV_PIX_FMT_RGB24, 240, 320, AV_PIX_FMT_YUV444P, SWS_POINT, nullptr,
                                 nullptr, nullptr);
        if (!convert) return Fail("cannot convert the pictures");

        code = avio_open(&format->pb, options.path.c_str(), AVIO_FLAG_WRITE);
        if (code < 0) return Fail("cannot write " + options.path + ": " + AvError(code));
        code = avformat_write_header(format, nullptr);
        if (code < 0) return Fail("cannot write " + options.path + ": " + AvError(code));
        // From here on a trailer is owed, by Finish or by the destructor.
        headerWritten = true;
        // The WAV keeps the mix's own rate, as it is written before resampling.
        if (!options.mixPath.empty() && !mix.Open(options.mixPath, options.audioRate))
            return Fail("cannot write " + options.mixPath);
        return true;
    }

    // Sends a frame (null: the end) and writes the packets it gives.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        int code = avcodec_send_frame(codec, frame);
        if (code < 0) return Fail("the encoder refused a frame: " + AvError(code));
        // One frame may give no packet or several. EAGAIN means the encoder wants more input, EOF
        // that it is drained after a null frame; both end the loop normally.
        while ((code = avcodec_receive_packet(codec, packet)) >= 0) {
            // From the codec's ticks to the stream's: with a stream base of 1/1000, video frame 90
            // becomes 1500.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves it blank, so the same packet can
            // be used for the next round.
            code = av_interleaved_write_frame(format, packet);
            if (code < 0) return Fail("cannot write " + options.path + ": " + AvError(code));
        }
        if (code != AVERROR(EAGAIN) && code != AVERROR_EOF)
            return Fail("the encoder failed: " + AvError(code));
        return true;
    }

    // Shows the current picture in every output frame before `ms`.
    bool VideoUntil(int64_t ms) {
        // Frame n stands at n * 1000 / 60 ms; multiplying out avoids rounding. For ms = 50, frames
        // 0, 1 and 2 are sent, but not 3, which falls exactly on 50 and gets the next picture.
        while (framesOut * 1000 < ms * kVideoFramesPerSecond) {
            // The encoder may hold the picture sent before; it is written only once the
            // encoder has let it go (make_writable copies it otherwise).
            picture->pts = framesOut++;
            if (!Encode(video, videoStream, picture)) return false;
        }
        return true;
    }

    // The picture converted to YUV at the game's size, then each plane scaled by whole pixels:
    // the same as converting the scaled picture, at a ninth of the cost for scale 3.
    bool SetPicture(const Picture& p) {
        const int s = options.scale;
        if (p.width != 240 || p.height != 320) return true;  // a display of another size: kept as it was
        const uint8_t* source[4] = {p.rgb.data(), nullptr, nullptr, nullptr};
        const int stride[4] = {240 * 3, 0, 0, 0};
        sws_scale(convert, source, stride, 0, 320, small->data, small->linesize);
        // This may move the picture to new buffers, so the row pointers must be taken after it.
        if (av_frame_make_writable(picture) < 0) return Fail("out of memory");
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < 320; ++y) {
                // Rows are found through linesize, which may be larger than the width. In 4:4:4
                // all three planes have full size, so one loop serves them.
                const uint8_t* from = small->data[plane] + y * small->linesize[plane];
                uint8_t* row = picture->data[plane] + y * s * picture->linesize[plane];
                // Builds one widened row, then copies it to the s - 1 rows below. At scale 3 the
                // pixel (10, 5) fills columns 30 to 32 of rows 15 to 17.
                for (int x = 0; x < 240; ++x)
                    std::memset(row + x * s, from[x], size_t(s));
                for (int i = 1; i < s; ++i)
                    std::memcpy(row + i * picture->linesize[plane], row, size_t(240 * s));
            }
        return true;
    }

    // Encodes whole Opus frames from the FIFO; at the end the last one is made up with silence.
    bool AudioFrames(bool last) {
        const int size = opusFrame;
        // With 2000 samples waiting and a size of 960, two frames go out and 80 samples stay; with
        // `last` those 80 go out as a short third frame.
        while (av_audio_fifo_size(fifo) >= size || (last && av_audio_fifo_size(fifo) > 0)) {
            // Back to the full size before a possible copy and the read, as the previous round may
            // have left a smaller count.
            sound->nb_samples = size;
            if (av_frame_make_writable(sound) < 0) return Fail("out of memory");
            const int got = av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), size);
            // The last frame as short as the sound (libopus takes one), so the track ends with it.
            sound->nb_samples = got;
            // Counted in samples, matching the encoder's time base of 1/48000.
            sound->pts = samplesOut;
            samplesOut += got;
            if (!Encode(audio, audioStream, sound)) return false;
        }
        return true;
    }

    // Null samples flush what the resampler still holds, which Finish uses for the tail.
    bool Resampled(const int16_t* samples, int frames) {
        const int room = swr_get_out_samples(resample, frames);
        // Two values a frame, for left and right; the extra pair keeps the buffer from being empty
        // when there is no room to ask for.
        std::vector<int16_t> out(size_t(room > 0 ? room : 0) * 2 + 2);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const uint8_t* inPlanes[1] = {reinterpret_cast<const uint8_t*>(samples)};
        const int made = swr_convert(resample, outPlanes, room, samples ? inPlanes : nullptr, frames);
        if (made < 0) return Fail("cannot resample the mix");
        void* planes[1] = {out.data()};
        if (made > 0 && av_audio_fifo_write(fifo, planes, made) < made) return Fail("out of memory");
        return AudioFrames(false);
    }
};

VideoWriter::VideoWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
VideoWriter::~VideoWriter() = default;

std::unique_ptr<VideoWriter> VideoWriter::Open(const VideoOptions& options, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (!impl->Open()) {
        // Copied out before the return destroys impl and releases whatever had been opened.
        error = impl->failure;
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<VideoWriter>(new VideoWriter(std::move(impl)));
}

const std::string& VideoWriter::failure() const {
    return impl_->failure;
}

bool VideoWriter::Present(const Picture& picture, int64_t ms) {
    // The frames before ms must be sent before SetPicture overwrites the held picture. A time
    // already passed sends nothing but still replaces the picture.
    return impl_->failure.empty() && impl_->VideoUntil(ms) && impl_->SetPicture(picture);
}

bool VideoWriter::Mix(const int16_t* samples, size_t frames) {
    Impl& v = *impl_;
    // Without a resampler the samples go nowhere, not even to the WAV, and the call succeeds.
    // After a failure it returns false.
    if (!v.failure.empty() || frames == 0 || !v.resample) return v.failure.empty();
    v.samplesIn += int64_t(frames);
    if (!v.mix.Write(samples, frames)) return v.Fail("cannot write " + v.options.mixPath);
    return v.Resampled(samples, int(frames));
}

bool VideoWriter::Finish(int64_t ms, std::string& error) {
    Impl& v = *impl_;
    // The null frame drains the video encoder, which accepts no pictures afterwards.
    if (v.failure.empty() && v.VideoUntil(ms) && v.Encode(v.video, v.videoStream, nullptr)) {
        // The sound as long as the pictures: the mix's missing end (or all of it, without an
        // output) is silence, a longer one is cut.
        const int64_t wanted = ms * kOpusRate / 1000;
        if (v.resample && v.Resampled(nullptr, 0)) {
            const int64_t have = v.samplesOut + av_audio_fifo_size(v.fifo);
            if (have > wanted)
                av_audio_fifo_drain(v.fifo,
                                    int(std::min<int64_t>(have - wanted, av_audio_fifo_size(v.fifo))));
        }
        // Stereo silence of 4096 frames, added as often as needed: a track 10000 frames short
        // takes 4096, 4096 and 1808.
        std::vector<int16_t> silence(4096 * 2, 0);
        void* planes[1] = {silence.data()};
        for (int64_t have; v.failure.empty() && (have = v.samplesOut + av_audio_fifo_size(v.fifo)) < wanted;)
            av_audio_fifo_write(v.fifo, planes, int(std::min<int64_t>(wanted - have, 4096)));
        // The FIFO's remainder goes out first, then the null frame drains the Opus encoder.
        if (v.failure.empty() && v.AudioFrames(true)) v.Encode(v.audio, v.audioStream, nullptr);
    }
    // Done even after a failure, so the WAV still gets its sizes; Fail keeps the earlier reason.
    if (!v.mix.Close()) v.Fail("cannot write " + v.options.mixPath);
    if (v.headerWritten) {
        // Cleared first so that the destructor does not write a second trailer.
        v.headerWritten = false;
        const int code = av_write_trailer(v.format);
        if (code < 0) v.Fail("cannot write " + v.options.path + ": " + AvError(code));
        if (avio_closep(&v.format->pb) < 0) v.Fail("cannot write " + v.options.path);
    }
    error = v.failure;
    return v.failure.empty();
}

}  // namespace bonko::sim
