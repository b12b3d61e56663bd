// Song recipes: a chord chart and a melody; the bass walks the changes, the drums swing, the piano
// comps. Everything is placed on a looping track, so notes that ring past the end sound at the
// start and the loop has no seam.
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

// Turns a chord chart and a melody into a stereo loop. ParseChart fills a Chart through
// ReadDirectives; RenderSong then derives the bass and piano from the half-bar chords, lays a drum
// pattern over the bars and plays the melody as written. Positions stay in straight beats, four to
// the bar, until the `at` lambda applies the swing and converts them to seconds. Each instrument
// group gets its own wrapping track of equal length, so that the mix can place it left or right
// before the final level is set.
struct Chord {
    int root = 0;                // pitch class, C = 0
    std::vector<int> intervals;  // from the root, in semitones
};

// Reads a letter, an optional accidental and a quality that must match a table entry in full.
// "Bbm7" starts at 11 for B, drops to 10, and "m7" supplies 0, 3, 7, 10. On failure `chord` is
// left as it was.
bool ParseChord(const std::string& name, Chord& chord) {
    // Indexed from A, while the values count semitones above C, so A comes first with 9.
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return false;
    int root = kLetters[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && (name[i] == 'b' || name[i] == '#')) root += name[i++] == '#' ? 1 : -1;
    const std::string quality = name.substr(i);
    static const std::pair<const char*, std::vector<int>> kQualities[] = {
        {"", {0, 4, 7}},      {"m", {0, 3, 7}},        {"6", {0, 4, 7, 9}},     {"maj7", {0, 4, 7, 11}},
        {"7", {0, 4, 7, 10}}, {"9", {0, 4, 10, 14}},   {"7b9", {0, 4, 10, 13}}, {"m7", {0, 3, 7, 10}},
        {"m6", {0, 3, 7, 9}}, {"m7b5", {0, 3, 6, 10}}, {"dim7", {0, 3, 6, 9}},  {"69", {0, 4, 9, 14}},
    };
    for (const auto& [q, intervals] : kQualities)
        if (quality == q) {
            // Brings the root back into 0..11: Cb is 0 - 1 = -1 and becomes 11.
            chord.root = (root + 12) % 12;
            chord.intervals = intervals;
            return true;
        }
    return false;
}

// Compares the sound and not the spelling, so Cb7 and B7 are the same chord to the bass line.
bool Same(const Chord& a, const Chord& b) {
    return a.root == b.root && a.intervals == b.intervals;
}

double MidiFrequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Note {
    double beat;    // from the start of the song, before swing
    double length;  // beats
    int midi;
};

struct Chart {
    int rate = 44100;
    double tempo = 120, swing = 0.64, peak = 0.5, lufs = 0;  // lufs 0: only the peak is set
    std::vector<Chord> halfBars;                             // two per bar
    std::vector<Note> melody;
};

// Off-beat eighths fall at `swing` of the beat instead of half-way.
double SwungBeat(double beat, double swing) {
    // Each half of the beat is stretched or squeezed in a straight line, so order is kept and
    // whole beats do not move. With swing 0.64, beat 2.25 falls at 2.32, 2.5 at 2.64 and 2.75 at
    // 2.82.
    const double whole = std::floor(beat), frac = beat - whole;
    return whole + (frac < 0.5 ? frac / 0.5 * swing : swing + (frac - 0.5) / 0.5 * (1 - swing));
}

bool ParseChart(const std::string& text, Chart& chart, std::string& error) {
    const bool read = ReadDirectives(
        text,
        [&](int, const std::string& head, std::istringstream& words, std::string& why) {
            // The word that makes the program choose this renderer; it sets nothing here.
            if (head == "song") return true;
            if (head == "lufs") {
                double v = 0;
                if (!(words >> v) || v >= 0 || v < -60) return why = "lufs out of range", false;
                chart.lufs = v;
                return true;
            }
            if (head == "rate" || head == "tempo" || head == "swing" || head == "peak") {
                double v = 0;
                if (!(words >> v) || v <= 0) return why = "bad value for " + head, false;
                if ((head == "rate" && (v < 8000 || v > 192000)) ||
                    (head == "tempo" && (v < 20 || v > 400)) || (head == "swing" && v >= 1) ||
                    (head == "peak" && v > 1))
                    return why = head + " out of range", false;
                if (head == "rate")
                    chart.rate = int(v);
                else if (head == "tempo")
                    chart.tempo = v;
                else if (head == "swing")
                    chart.swing = v;
                else
                    chart.peak = v;
            } else if (head == "bar") {
                std::vector<Chord> chords;
                std::string name;
                while (words >> name) {
                    Chord c;
                    if (!ParseChord(name, c)) return why = "unknown chord " + name, false;
                    chords.push_back(c);
                }
                if (chords.empty() || chords.size() > 2) return why = "a bar has one or two chords", false;
                // A single chord is both front and back, so it fills both halves. Every bar adds
                // exactly two entries, which the bar count and chordAt rely on.
                chart.halfBars.push_back(chords.front());
                chart.halfBars.push_back(chords.back());
            } else if (head == "melody") {
                // melody BAR BEAT NOTE LENGTH: bar and beat from 1, length in beats.
                double bar, beat, length;
                std::string note;
                if (!(words >> bar >> beat >> note >> length))
                    return why = "melody BAR BEAT NOTE BEATS", false;
                const double f = NoteFrequency(note.c_str());
                if (f <= 0) return why = "unknown note " + note, false;
                // Rounds to the nearest semitone with A at 440 Hz as 69: 880 Hz is one octave up
                // and gives 81.
                const int midi = int(std::lround(69 + 12 * std::log2(f / 440.0)));
                // Turns counting from 1 into beats from 0: bar 2, beat 3 becomes 4 + 2 = 6.
                chart.melody.push_back({(bar - 1) * 4 + (beat - 1), length, midi});
            } else {
                return why = "unknown directive " + head, false;
            }
            return true;
        },
        error);
    if (!read) return false;
    if (chart.halfBars.empty()) {
        error = "a song needs at least one bar";
        return false;
    }
    return true;
}

// Chord tone nearest to `previous` in the bass register (E1 .. D3).
int BassNote(int pitchClass, int previous) {
    // The lowest note of this pitch class from 28 up. The second modulo is needed because % keeps
    // the sign in C++: for C, (0 - 28) % 12 is -4, which becomes 8 and gives 36.
    int best = 28 + ((pitchClass - 28) % 12 + 12) % 12;
    // Tries the octaves up to 50. From 41, C at 36 is 5 away and C at 48 is 7 away, so 36 stays; a
    // tie keeps the lower note.
    for (int m = best; m <= 50; m += 12)
        if (std::abs(m - previous) < std::abs(best - previous)) best = m;
    return best;
}

}  // namespace

bool RenderSong(const std::string& text, Pcm& out, std::string& error) {
    Chart chart;
    if (!ParseChart(text, chart, error)) return false;
    const int bars = int(chart.halfBars.size() / 2);
    const double beatSeconds = 60.0 / chart.tempo;
    const double seconds = bars * 4 * beatSeconds;
    const double frames = seconds * chart.rate;
    // Eight bars at tempo 120 last 32 * 0.5 = 16 s and pass; one bar at 110 lasts about 2.18 s and
    // is refused. The tolerance absorbs the rounding of 60 / tempo.
    if (std::fabs(frames - std::round(frames)) > 1e-6 || std::fmod(std::round(frames), chart.rate) != 0) {
        error = "the loop must last a whole number of seconds (the player restarts on a block boundary)";
        return false;
    }
    auto newTrack = [&] {
        Track t;
        t.rate = chart.rate;
        t.wrap = true;
        t.samples.assign(size_t(std::lround(frames)), 0.0f);
        return t;
    };
    Track bass = newTrack(), piano = newTrack(), drums = newTrack(), cymbals = newTrack(), vibes = newTrack();
    auto at = [&](double beat) { return SwungBeat(beat, chart.swing) * beatSeconds; };
    auto chordAt = [&](double beat) -> const Chord& {
        // Wraps past the last bar, so the final bass note leads into the first chord and the line
        // stays smooth when the loop restarts.
        const size_t half = size_t(std::floor(beat / 2)) % chart.halfBars.size();
        return chart.halfBars[half];
    };

    // Walking bass: roots where a chord starts, chord tones between, a chromatic step into the next.
    int previous = 41;
    for (int beat = 0; beat < bars * 4; ++beat) {
        const Chord& chord = chordAt(beat);
        const Chord& next = chordAt(beat + 1);
        // The first test settles beat 0, so chordAt is never asked for beat -1.
        const bool chordStarts = beat % 4 == 0 || (beat % 2 == 0 && !Same(chordAt(beat - 1), chord));
        // The last beat of a bar counts as a change even when the chord stays, because the next
        // bar starts on its root again.
        const bool changeNext = !Same(next, chord) || (beat + 1) % 4 == 0;
        // A C chord held through bar 0 with F next walks C, G, E and then F sharp, one semitone
        // above the coming root. Odd bars, counted from 0, approach from below instead.
        int pc;
        if (chordStarts)
            pc = chord.root;
        else if (changeNext)
            pc = next.root + ((beat / 4) % 2 ? -1 : 1);
        else
            pc = chord.root + chord.intervals[size_t(1 + beat % 2) % chord.intervals.size()];
        // The added 24 keeps the operand positive when the step below a root of 0 gives -1.
        const int midi = BassNote((pc + 24) % 12, previous);
        previous = midi;
        RenderBass(bass, at(beat), beatSeconds * 0.92, MidiFrequency(midi), 0.42);
    }

    // Piano comping, three rhythms in turn; each hit voices the chord above F3.
    static const std::vector<std::pair<double, double>> kComp[3] = {
        {{0.0, 0.55}, {1.5, 1.3}}, {{0.5, 0.45}, {2.0, 0.6}, {3.5, 1.0}}, {{1.0, 0.7}, {2.5, 1.2}}};
    for (int bar = 0; bar < bars; ++bar)
        for (const auto& [offset, length] : kComp[bar % 3]) {
            const double beat = bar * 4 + offset;
            // Looked up at the hit's own beat, so offsets from 2.0 on take the bar's second chord.
            const Chord& chord = chordAt(beat);
            for (size_t k = 0; k < chord.intervals.size(); ++k) {
                const int pc = (chord.root + chord.intervals[k]) % 12;
                // Folds each chord tone into the octave from 53 to 64, so chords stay close
                // together whatever their root: F lands on 53 and E on 64.
                const int midi = 53 + ((pc - 53) % 12 + 12) % 12;  // F3 .. E4
                // Starts each tone 4 ms after the one before, which rolls the chord slightly; the
                // fourth tone is 12 ms late.
                RenderPiano(piano, at(beat) + 0.004 * double(k), length * beatSeconds, MidiFrequency(midi),
                            0.2);
            }
        }

    // Drums: ride "ding, ding-a" with the pedal hat on 2 and 4, feathered kick, snare ghosts and a
    // short fill before every fourth bar.
    uint32_t seed = 7;
    for (int bar = 0; bar < bars; ++bar) {
        const double b = bar * 4;
        for (int beat = 0; beat < 4; ++beat) {
            RenderDrum(cymbals, at(b + beat), Drum::Ride, beat % 2 ? 0.5 : 0.38, seed++);
            RenderDrum(drums, at(b + beat), Drum::Kick, 0.22, seed++);
            // Beats count from 0 here, so the odd ones are 2 and 4.
            if (beat % 2) {
                RenderDrum(cymbals, at(b + beat + 0.5), Drum::Ride, 0.27, seed++);
                RenderDrum(cymbals, at(b + beat), Drum::HatPedal, 0.4, seed++);
            }
        }
        if (bar % 2 == 1) RenderDrum(drums, at(b + 2.5), Drum::Snare, 0.12, seed++);
        // The fill sits on the last beat of the fourth bar in each group of four, leading into the
        // next group.
        if (bar % 4 == 3) {
            RenderDrum(drums, at(b + 3), Drum::Snare, 0.3, seed++);
            RenderDrum(drums, at(b + 3.5), Drum::Snare, 0.38, seed++);
        }
        if (bar % 8 == 0) RenderDrum(cymbals, at(b), Drum::Crash, 0.3, seed++);
    }

    // Only the start of a note is swung; its length is converted at the straight tempo.
    for (const Note& n : chart.melody)
        RenderVibes(vibes, at(n.beat), n.length * beatSeconds, MidiFrequency(n.midi), 0.36);

    // Stereo placement: bass and kick in the middle, piano left, cymbals right, vibes a little right.
    out.rate = chart.rate;
    out.channels = 2;
    out.samples.assign(bass.samples.size() * 2, 0.0f);
    // One index serves all five tracks because newTrack gives them the same length.
    for (size_t i = 0; i < bass.samples.size(); ++i) {
        const float mid = bass.samples[i] + drums.samples[i];
        out.samples[2 * i] =
            mid + 0.75f * piano.samples[i] + 0.45f * cymbals.samples[i] + 0.6f * vibes.samples[i];
        out.samples[2 * i + 1] =
            mid + 0.45f * piano.samples[i] + 0.75f * cymbals.samples[i] + 0.8f * vibes.samples[i];
    }
    // Levelled after the mix, so both channels get one target and the balance between the
    // instruments is set by the factors above.
    if (chart.lufs != 0)
        LevelLoudness(out, chart.lufs, float(chart.peak));
    else
        NormalisePeak(out, float(chart.peak));
    return true;
}

}  // namespace bonko::synth
