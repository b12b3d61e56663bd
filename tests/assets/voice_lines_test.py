"""The voices as a listener tells them apart, on the clips the build made:
  - the CEO's median pitch lies at least 5 semitones under the boss's by both pitch trackers,
    bonko-measure's and the independent YIN of tools/voice/report.py, the latter also with its
    search starting at 65 Hz as many trackers' do: that one cannot follow the CEO's lowest frames
    and takes them an octave up, which must still leave him clear of the boss (a speaker's pitch
    is the median of its clips' medians, as the report gives it);
  - the CEO's "Ow!" is one word. The stock recogniser hears one word alone and at each of nine
    places over the music; a recogniser that may only hear "ow", "oh" and "ah", as many times as
    it likes, hears a single "ow" alone and a single word at most of the nine places (under the
    band a short yelp's tail is easily taken for a second word; the line as awb spoke it before,
    higher and quicker, was one word at three places of nine).

usage: voice_lines_test.py BUILD_DIR
"""
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "voice"))
import report  # noqa: E402

GRAMMAR = "#JSGF V1.0;\ngrammar yelp;\npublic <yelp> = (ow | oh | ah) + ;\n"
PLACES = 9


def main(build):
    failures = []
    lines = report.voice_lines()
    with tempfile.TemporaryDirectory() as scratch:
        wanted = [line for line in lines if line[1] in ("ceo", "boss")]
        clips = report.clip_files(build, wanted, scratch)
        figures = report.measure(list(clips.values()), build)
        ours, yin, yin65 = ({"ceo": [], "boss": []} for _ in range(3))
        for clip, who, _ in wanted:
            clean16 = os.path.join(scratch, clip + ".16k.wav")
            report.to16k(clips[clip], clean16)
            if figures[clips[clip]]["pitch"]:
                ours[who].append(figures[clips[clip]]["pitch"])
            for table, low in ((yin, 40), (yin65, 65)):
                track = report.yin_track(clean16, low=low)
                if track:
                    table[who].append(report.median(track))
        for name, table in (("bonko-measure", ours), ("YIN", yin), ("YIN from 65 Hz", yin65)):
            ceo, boss = report.median(table["ceo"]), report.median(table["boss"])
            apart = 12 * math.log2(boss / ceo) if ceo and boss else 0
            print(f"{name}: CEO {ceo:.1f} Hz, boss {boss:.1f} Hz, {apart:.1f} semitones apart")
            if apart < 5:
                failures.append(f"{name} puts the CEO only {apart:.1f} semitones under the boss")

        grammar = os.path.join(scratch, "yelp.gram")
        with open(grammar, "w") as out:
            out.write(GRAMMAR)
        clean16 = os.path.join(scratch, "ceoow.16k.wav")
        mixes = [clean16]
        music = report.music_16k(build, scratch)
        voice = report.samples(clean16)
        for n in range(PLACES):
            mixes.append(os.path.join(scratch, f"ceoow.mix{n}.wav"))
            report.write16k(mixes[-1], report.over_music(voice, music, 3 * n))
        free = [report.recognise(path, scratch) for path in mixes]
        yelp = [report.recognise(path, scratch, grammar=grammar) for path in mixes]
        print(f"the CEO's Ow!: heard alone as {free[0]!r} and {yelp[0]!r}, over the music as {free[1:]} "
              f"and {yelp[1:]}")
        if len(free[0].split()) != 1 or yelp[0] != "ow":
            failures.append(f"the CEO's Ow! alone is heard as {free[0]!r} and {yelp[0]!r}")
        several = [h for h in free[1:] if len(h.split()) != 1]
        if several:
            failures.append(f"the CEO's Ow! over the music is heard as {several}")
        single = sum(len(h.split()) == 1 for h in yelp[1:])
        if single * 2 <= PLACES:
            failures.append(f"the CEO's Ow! over the music is one of ow, oh, ah at only {single} places of {PLACES}")
    for failure in failures:
        print(f"voice_lines_test: FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
