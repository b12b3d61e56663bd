#!/usr/bin/env python3
"""How the built voices meet a listener: per clip the words a speech recogniser hears, the pitch and
the loudness; per speaker the pitch and how much of their text is understood; the promotion and
demotion words against their fanfares; and the lines again with the music under them.

    tools/voice/report.py [BUILD_DIR]      (default: build)

Pitch comes from two trackers written apart, bonko-measure's and yin_track below; a speaker's
pitch is the median of its clips' medians.

Needs pocketsphinx and pocketsphinx-en-us (stock US English model) and sox. A recogniser is harsher
than a person; its score is a floor, not a verdict. Words it has no entry for ("oof", "ahem") can
never count.
"""
import array
import os
import re
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODEL = "/usr/share/pocketsphinx/model/en-us"
# Where each news word starts in its effect (assets/sfx/*.txt, the "sample" line).
NEWS = {"promotion": "promoted", "demotion": "demoted"}


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def read_table(path, fields):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            rows.append(line.rstrip("\n").split("|")[:fields])
    return rows


def words(text):
    # Spellings the recogniser cannot tell apart by ear count as the same word.
    text = re.sub(r"\bhm+\b", "hmm", text.lower()).replace("you're", "your")
    return re.findall(r"[a-z']+", text)


def common(a, b):
    """Length of the longest common subsequence of two word lists."""
    best = [[0] * (len(b) + 1) for _ in range(len(a) + 1)]
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            best[i + 1][j + 1] = best[i][j] + 1 if x == y else max(best[i][j + 1], best[i + 1][j])
    return best[len(a)][len(b)]


def to16k(src, dst, raw_stereo=False):
    head = ["-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2"] if raw_stereo else []
    run(["sox", "-D", *head, src, "-r", "16000", "-c", "1", "-b", "16", dst])


def samples(path):
    with wave.open(path) as w:
        data = array.array("h", w.readframes(w.getnframes()))
    return data


def write16k(path, data):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(16000)
        w.writeframes(data.tobytes())


def music_16k(build, scratch):
    """The game's music as 16 kHz mono samples."""
    jazz_raw = os.path.join(scratch, "jazz.raw")
    run([os.path.join(build, "tools", "bonko-asset"), "decode-ogg", os.path.join(build, "game", "Music", "Jazz.ogg"),
         jazz_raw])
    jazz16 = os.path.join(scratch, "jazz16.wav")
    to16k(jazz_raw, jazz16, raw_stereo=True)
    return samples(jazz16)


def over_music(voice, music, n):
    """A 16 kHz line as it comes out of the speakers during a round: on both channels over the
    stereo music, folded back to mono; `n` picks the place in the music (3 + 7 n seconds in)."""
    start = (16000 * (3 + 7 * n)) % (len(music) - len(voice) - 9600)
    return array.array("h", (max(-32768, min(32767, v + m)) for v, m in zip(voice, music[start:start + len(voice)])))


def recognise(path16k, scratch, phones=False, grammar=None):
    """The words the recogniser hears, or with `phones` its phones (CMU set, SIL for silence), or
    with `grammar` (a JSGF file) the words of that grammar it takes the clip for."""
    # A little silence on both sides: the recogniser wants to hear where speech starts.
    pad = array.array("h", [0] * 4800)
    padded = os.path.join(scratch, "padded.wav")
    write16k(padded, pad + samples(path16k) + pad)
    mode = ["-allphone", os.path.join(MODEL, "en-us-phone.lm.bin")] if phones else []
    if grammar:
        mode = ["-jsgf", grammar]
    out = run(["pocketsphinx_continuous", "-infile", padded, "-logfn", "/dev/null", *mode])
    return " ".join(w for w in out.split() if w != "SIL")


def yin_track(path16k, low=40.0, high=500.0):
    """A second pitch tracker, written apart from bonko-measure's so that the two can be held to
    each other: the textbook YIN (de Cheveigne and Kawahara, 2002) on the clip taken down to
    8 kHz, 30 ms frames every 10 ms, absolute threshold 0.2 on the cumulative mean normalised
    difference, the dip followed to its floor and refined by a parabola. Frames more than 25 dB
    under the loudest, or with no dip under the threshold, are unvoiced. Hz per voiced frame."""
    x8 = os.path.join(os.path.dirname(path16k), "yin8k.wav")
    run(["sox", "-D", path16k, "-r", "8000", x8])
    x = [v / 32768.0 for v in samples(x8)]
    rate, hop = 8000, 80
    tau_min, tau_max = int(rate / high), int(rate / low) + 1
    window = 240
    frames = []
    for start in range(0, len(x) - window - tau_max, hop):
        frame = x[start:start + window + tau_max + 1]
        frames.append((sum(v * v for v in frame[:window]), frame))
    if not frames:
        return []
    loudest = max(e for e, _ in frames)
    track = []
    for energy, frame in frames:
        if energy < loudest * 10 ** -2.5:
            continue
        head = frame[:window]
        d = [1.0] * (tau_max + 2)
        total = 0.0
        for tau in range(1, tau_max + 2):
            shifted = frame[tau:tau + window]
            diff = sum((a - b) * (a - b) for a, b in zip(head, shifted))
            total += diff
            d[tau] = diff * tau / total if total > 0 else 1.0
        tau = max(tau_min, 2)
        while tau < tau_max and d[tau] >= 0.2:
            tau += 1
        if tau >= tau_max:
            continue
        while tau + 1 < tau_max and d[tau + 1] < d[tau]:
            tau += 1
        a, b, c = d[tau - 1], d[tau], d[tau + 1]
        bend = a - 2 * b + c
        shift = max(-0.5, min(0.5, 0.5 * (a - c) / bend)) if bend > 0 else 0.0
        track.append(rate / (tau + shift))
    return track


def measure(paths, build):
    out = run([os.path.join(build, "tools", "bonko-measure"), *paths])
    figures = {}
    for line in out.splitlines()[1:]:
        f = line.split("\t")
        figures[f[0]] = {"seconds": float(f[1]), "lufs": float(f[2]), "peak": float(f[3]),
                         "pitch": None if f[4] == "-" else float(f[4]),
                         "p10": None if f[5] == "-" else float(f[5]),
                         "p90": None if f[6] == "-" else float(f[6])}
    return figures


def voice_lines():
    """(clip, speaker, text) of every line of assets/voices/lines.txt."""
    return read_table(os.path.join(ROOT, "assets", "voices", "lines.txt"), 3)


def clip_files(build, lines, scratch):
    """Each line's clip as the game has it: extracted from Sounds.dat into `scratch`, or for the
    news words, which Sounds.dat holds only inside their fanfares, the voice build's WAV."""
    clips = {}
    for clip, who, text in lines:
        if clip in NEWS.values():
            clips[clip] = os.path.join(build, "assets", "voices", clip + ".wav")
        else:
            path = os.path.join(scratch, clip + ".ogg")
            run([os.path.join(build, "tools", "bonko-asset"), "extract",
                 os.path.join(build, "game", "Sounds.dat"), clip + ".ogg", path])
            clips[clip] = path
    return clips


def median(values):
    v = sorted(values)
    n = len(v)
    return (v[n // 2] if n % 2 else 0.5 * (v[n // 2 - 1] + v[n // 2])) if v else 0


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    game = os.path.join(build, "game")
    asset = os.path.join(build, "tools", "bonko-asset")
    lines = voice_lines()
    with tempfile.TemporaryDirectory() as scratch:
        clips = clip_files(build, lines, scratch)
        figures = measure(list(clips.values()), build)

        music = music_16k(build, scratch)
        music_fig = measure([os.path.join(game, "Music", "Jazz.ogg")], build)
        music_lufs = list(music_fig.values())[0]["lufs"]

        print("| clip | speaker | text | heard | phones heard | heard over the music | words | s | LUFS | "
              "pitch Hz (p10-p90) | YIN Hz |")
        print("|---|---|---|---|---|---|---|---|---|---|---|")
        per_speaker = {}
        spread = []
        for n, (clip, who, text) in enumerate(lines):
            f = figures[clips[clip]]
            clean16 = os.path.join(scratch, clip + ".16k.wav")
            to16k(clips[clip], clean16)
            heard = recognise(clean16, scratch)
            yin = median(yin_track(clean16))
            phones = recognise(clean16, scratch, phones=True)
            # The line as it comes out of the speakers during a round: the mono clip on both
            # channels over the stereo music, folded back to mono.
            mixed = over_music(samples(clean16), music, n)
            mixed16 = os.path.join(scratch, clip + ".mix.wav")
            write16k(mixed16, mixed)
            over = recognise(mixed16, scratch)
            want = words(text)
            got, got_over = common(want, words(heard)), common(want, words(over))
            s = per_speaker.setdefault(who, {"want": 0, "got": 0, "over": 0, "pitch": [], "yin": [], "lufs": []})
            s["want"] += len(want)
            s["got"] += got
            s["over"] += got_over
            if f["pitch"]:
                s["pitch"].append(f["pitch"])
            if yin:
                s["yin"].append(yin)
            s["lufs"].append(f["lufs"])
            spread.append(f["lufs"])
            pitch = f"{f['pitch']:.0f} ({f['p10']:.0f}-{f['p90']:.0f})" if f["pitch"] else "-"
            print(f"| {clip} | {who} | {text} | {heard or '-'} | {phones} | {over or '-'} | {got}/{len(want)}, "
                  f"{got_over}/{len(want)} | {f['seconds']:.2f} | {f['lufs']:.1f} | {pitch} | {yin:.0f} |")
        print()
        print("| speaker | words recognised | over the music | median pitch Hz | YIN Hz | loudness LUFS |")
        print("|---|---|---|---|---|---|")
        for who, s in per_speaker.items():
            print(f"| {who} | {s['got']}/{s['want']} ({100 * s['got'] / s['want']:.0f} %) | "
                  f"{s['over']}/{s['want']} | {median(s['pitch']):.0f} | {median(s['yin']):.0f} | "
                  f"{min(s['lufs']):.1f} .. {max(s['lufs']):.1f} |")
        print()
        print(f"Voice lines: loudness {min(spread):.1f} .. {max(spread):.1f} LUFS, "
              f"spread {max(spread) - min(spread):.1f} LU")
        print(f"Music: {music_lufs:.1f} LUFS (stereo); a mono line on both speakers counts 3 LU more "
              f"than its own figure, so the lines stand {median(spread) + 3 - music_lufs:.1f} LU above it")

        # The news words against the fanfares they follow: the effect's loudness before the word
        # starts, and the word's own.
        for effect, word in NEWS.items():
            with open(os.path.join(ROOT, "assets", "sfx", effect + ".txt")) as recipe:
                at = float(re.search(r"^sample\s+([0-9.]+)", recipe.read(), re.M).group(1))
            path = os.path.join(scratch, effect + ".ogg")
            run([asset, "extract", os.path.join(game, "Sounds.dat"), effect + ".ogg", path])
            raw = os.path.join(scratch, effect + ".raw")
            run([asset, "decode-ogg", path, raw])
            pcm = array.array("h")
            with open(raw, "rb") as f:
                pcm.frombytes(f.read())
            cut = int(at * 22050)
            with wave.open(clips[word]) as w:
                spoken = w.getnframes() * 22050 // w.getframerate()
            parts = {}
            for name, part in (("fanfare", pcm[:cut]), ("word", pcm[cut:cut + spoken])):
                p = os.path.join(scratch, f"{effect}.{name}.wav")
                with wave.open(p, "wb") as w:
                    w.setnchannels(1)
                    w.setsampwidth(2)
                    w.setframerate(22050)
                    w.writeframes(part.tobytes())
                parts[name] = list(measure([p], build).values())[0]["lufs"]
            whole = list(measure([path], build).values())[0]["lufs"]
            print(f"{effect}: {whole:.1f} LUFS; fanfare {parts['fanfare']:.1f}, word {parts['word']:.1f} "
                  f"({parts['word'] - parts['fanfare']:+.1f} LU)")
        effects = {}
        for e in ("tick", "stapler"):
            path = os.path.join(scratch, e + ".ogg")
            run([asset, "extract", os.path.join(game, "Sounds.dat"), e + ".ogg", path])
            effects[e] = list(measure([path], build).values())[0]["lufs"]
        print("Effects: " + ", ".join(f"{e} {v:.1f} LUFS" for e, v in effects.items()))


if __name__ == "__main__":
    main()
