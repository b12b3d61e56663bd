// Effect recipes: a few global settings and one event per line, rendered into one mono track.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/synth/dsp.h"
#include "tools/synth/loudness.h"
#include "tools/synth/recipe.h"
#include "tools/synth/voices.h"

namespace bonko::synth {
namespace {

// Renders an effect recipe in two passes. The first reads the settings and collects the events
// through ReadDirectives, so a rate or length line counts for the whole recipe wherever it stands;
// the second renders the events in the order written. Tones and noise go to one track and sample
// files to another of the same rate and length, because the offset removal and the loudness
// levelling apply to the synthesised part alone. The two are added at the end, and the peak
// setting bounds the sum.
bool Number(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The whole string has to be a number: "1.5x" stops strtod at the x and is refused, as is an
    // empty string.
    return !s.empty() && end && *end == 0;
}

// freq=440 or note=C5 (and to=/tonote= for glides).
bool Pitch(const std::string& value, double& freq) {
    // A value that reads as a number is taken as hertz and must be positive; anything else is
    // looked up as a note name.
    if (Number(value, freq)) return freq > 0;
    freq = NoteFrequency(value.c_str());
    return freq > 0;
}

}  // namespace

bool RenderEffect(const std::string& text, const SampleFiles& samples, Pcm& out, std::string& error) {
    Track track, mixedIn;
    double length = 1, peak = 0.4, lufs = 0;  // lufs 0: only the peak is set
    struct Event {
        std::string kind;
        double start = 0, duration = 0;
        std::map<std::string, std::string> args;
        int line = 0;
    };
    std::vector<Event> events;
    const bool read = ReadDirectives(
        text,
        [&](int number, const std::string& head, std::istringstream& words, std::string& why) {
            if (head == "lufs") {
                std::string v;
                double d;
                // Zero is refused because lufs == 0 marks a recipe without a loudness target. The
                // comma expression in the return sets the reason and then yields false.
                if (!(words >> v) || !Number(v, d) || d >= 0 || d < -60)
                    return why = "lufs out of range", false;
                lufs = d;
                return true;
            }
            if (head == "rate" || head == "length" || head == "peak") {
                std::string v;
                double d;
                if (!(words >> v) || !Number(v, d) || d <= 0) return why = "bad value for " + head, false;
                if ((head == "rate" && (d < 8000 || d > 192000)) || (head == "length" && d > 600) ||
                    (head == "peak" && d > 1))
                    return why = head + " out of range", false;
                if (head == "rate")
                    track.rate = int(d);
                else if (head == "length")
                    length = d;
                else
                    peak = d;
                return true;
            }
            Event e;
            e.kind = head;
            // Events are rendered only after the whole text has been read, so each keeps its line
            // number for later error messages.
            e.line = number;
            std::string start, duration;
            if (!(words >> start >> duration) || !Number(start, e.start) || !Number(duration, e.duration))
                return why = "an event needs a start and a duration in seconds", false;
            std::string arg;
            while (words >> arg) {
                const size_t eq = arg.find('=');
                if (eq == std::string::npos) return why = "expected key=value, got " + arg, false;
                // The split is at the first '=', so a value may contain more of them; a repeated
                // key keeps its last value.
                e.args[arg.substr(0, eq)] = arg.substr(eq + 1);
            }
            events.push_back(e);
            return true;
        },
        error);
    if (!read) return false;
    // Sized only now that rate and length are final: 0.5 s at 44100 Hz gives 22050 samples.
    track.samples.assign(size_t(length * track.rate), 0.0f);
    mixedIn.rate = track.rate;
    mixedIn.samples = track.samples;
    for (const Event& e : events) {
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(e.line) + ": " + why;
            return false;
        };
        auto num = [&](const char* key, double fallback) {
            double v = fallback;
            if (auto it = e.args.find(key); it != e.args.end()) Number(it->second, v);
            return v;
        };
        if (e.kind == "tone") {
            ToneParams p;
            if (!e.args.count("pitch") || !Pitch(e.args.at("pitch"), p.freq))
                return fail("tone needs pitch=");
            if (e.args.count("to") && !Pitch(e.args.at("to"), p.toFreq)) return fail("bad to=");
            const std::string wave = e.args.count("wave") ? e.args.at("wave") : "sine";
            // A wave name that is not listed here falls back to sine without an error.
            p.wave = wave == "saw"        ? Wave::Saw
                     : wave == "square"   ? Wave::Square
                     : wave == "triangle" ? Wave::Triangle
                                          : Wave::Sine;
            p.attack = num("attack", p.attack);
            p.decay = num("decay", p.decay);
            p.release = num("release", p.release);
            p.gain = num("gain", p.gain);
            p.vibratoDepth = num("vibrato", 0);
            p.vibratoRate = num("vrate", 5);
            p.lowpass = num("lowpass", 0);
            RenderTone(track, e.start, e.duration, p);
        } else if (e.kind == "noise") {
            NoiseParams p;
            p.attack = num("attack", p.attack);
            p.decay = num("decay", p.decay);
            p.gain = num("gain", p.gain);
            p.lowpass = num("lowpass", 0);
            p.highpass = num("highpass", 0);
            // The default seed is the line number, so noise events on different lines get
            // different seeds and a render can be repeated. Inserting a line above an event
            // changes its noise unless seed= is given.
            p.seed = uint32_t(num("seed", double(e.line)));
            RenderNoise(track, e.start, e.duration, p);
        } else if (e.kind == "sample") {
            const auto it = e.args.count("name") ? samples.find(e.args.at("name")) : samples.end();
            if (it == samples.end()) return fail("sample needs name= of a file given with --sample");
            Pcm pcm;
            // `error` is both the reason passed in and the string written to; fail builds the full
            // message before assigning it, so the reason survives.
            if (!ReadWav(it->second, pcm, error)) return fail(error);
            // Mixed to mono first, so that the costly resampling runs over one channel only.
            pcm = Resample(ToMono(pcm), track.rate);
            const double gain = num("gain", 1);
            const long first = long(std::lround(e.start * track.rate));
            for (size_t i = 0; i < pcm.samples.size(); ++i)
                mixedIn.Add(first + long(i), float(pcm.samples[i] * gain));
        } else {
            return fail("unknown event " + e.kind);
        }
    }
    out.rate = track.rate;
    out.channels = 1;
    out.samples = track.samples;
    // Done before the files are added, so that an offset in a voice clip does not shift the
    // synthesised part.
    RemoveDc(out);
    auto addSamples = [&] {
        for (size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] += mixedIn.samples[i];
    };
    // Without a loudness target, the files are scaled together with the synthesised sound, and the
    // loudest sample of the sum lands on `peak`.
    if (lufs == 0) {
        addSamples();
        NormalisePeak(out, float(peak));
        return true;
    }
    // The synthesised part at its loudness; mixed-in files (voice clips, already levelled) keep
    // theirs, so that a word stands where its recipe puts it against the music around it.
    if (IntegratedLoudness(out) > kSilentLufs) LevelLoudness(out, lufs, float(peak));
    addSamples();
    // Two parts that each stay under the peak can pass it together, as 0.3 + 0.3 does with a peak
    // of 0.4. Gain 1 only pulls such places down and raises nothing.
    Limit(out, 1, float(peak));
    return true;
}

}  // namespace bonko::synth
