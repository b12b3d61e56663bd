"""The voices as a listener tells them apart, on the clips the build made:
  - the CEO's median pitch lies at least 5 semitones under the boss's by both pitch trackers,
    bonko-measure's and the independent YIN of tools/voice/report.py (a speaker's pitch is the
    median of its clips' medians, as the report gives it);
  - the CEO's "Ow!" is one word: a recogniser that may only hear "ow", "oh" and "ah", as many
    times as it likes, hears a single one alone, and over the music at two thirds at least of nine
    places (under the band a short yelp's tail is easily taken for a second word; the line as
    awb spoke it before, higher and quicker, was heard once at four places of nine).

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
        ours, yin = {"ceo": [], "boss": []}, {"ceo": [], "boss": []}
        for clip, who, _ in wanted:
            clean16 = os.path.join(scratch, clip + ".16k.wav")
            report.to16k(clips[clip], clean16)
            if figures[clips[clip]]["pitch"]:
                ours[who].append(figures[clips[clip]]["pitch"])
            track = report.yin_track(clean16)
            if track:
                yin[who].append(report.median(track))
        for name, table in (("bonko-measure", ours), ("YIN", yin)):
            ceo, boss = report.median(table["ceo"]), report.median(table["boss"])
            apart = 12 * math.log2(boss / ceo) if ceo and boss else 0
            print(f"{name}: CEO {ceo:.1f} Hz, boss {boss:.1f} Hz, {apart:.1f} semitones apart")
            if apart < 5:
                failures.append(f"{name} puts the CEO only {apart:.1f} semitones under the boss")

        grammar = os.path.join(scratch, "yelp.gram")
        with open(grammar, "w") as out:
            out.write(GRAMMAR)
        clean16 = os.path.join(scratch, "ceoow.16k.wav")
        heard = [report.recognise(clean16, scratch, grammar=grammar)]
        music = report.music_16k(build, scratch)
        voice = report.samples(clean16)
        for n in range(PLACES):
            mixed = os.path.join(scratch, "ceoow.mix.wav")
            report.write16k(mixed, report.over_music(voice, music, 3 * n))
            heard.append(report.recognise(mixed, scratch, grammar=grammar))
        print(f"the CEO's Ow!: heard alone as {heard[0]!r}, over the music as {heard[1:]}")
        if len(heard[0].split()) != 1:
            failures.append(f"the CEO's Ow! alone is heard as {heard[0]!r}")
        single = sum(len(h.split()) == 1 for h in heard[1:])
        if single * 3 < PLACES * 2:
            failures.append(f"the CEO's Ow! over the music is one word at only {single} places of {PLACES}")
    for failure in failures:
        print(f"voice_lines_test: FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
