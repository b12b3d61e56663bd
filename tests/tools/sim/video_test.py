"""bonko-sim --video: the WebM file holds VP9 (4:4:4) and Opus that ffprobe reads, as long as the play
to within one frame; a frame decoded at an instant is the simulator's shot at that instant scaled x3
(PSNR of at least 35 dB); the sound track is as loud as the mix (within 1 LU); the scale, the
script's video command and the refusals of what cannot be filmed.

usage: video_test.py BONKO_SIM GAMEDIR
"""
import json
import math
import os
import subprocess
import sys
import tempfile

# Each shot is held for 100 ms by the frame after it, so the video's frames between show it alone.
PLAY = """until MainMenu
shot menu.png
print tick
frame 100
tap 120 234
autoplay 9000 17
shot round.png
print tick
frame 100
autoplay 6000 20
print tick
"""


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run(*args, timeout=300, cwd=None):
    return subprocess.run(list(args), capture_output=True, timeout=timeout, cwd=cwd)


def raw_rgb(source, *select):
    """The pixels of a picture (or of one frame of a video) as RGB bytes, decoded by ffmpeg."""
    done = run("ffmpeg", "-v", "error", "-i", source, *select, "-frames:v", "1", "-f", "rawvideo",
               "-pix_fmt", "rgb24", "-")
    check(done.returncode == 0 and done.stdout, f"ffmpeg cannot decode {source}: {done.stderr.decode()}")
    return done.stdout


def scaled(rgb, width, scale):
    """Each pixel repeated scale x scale times."""
    rows = [rgb[y * width * 3:(y + 1) * width * 3] for y in range(len(rgb) // (width * 3))]
    out = bytearray()
    for row in rows:
        wide = b"".join(row[x * 3:x * 3 + 3] * scale for x in range(width))
        out += wide * scale
    return bytes(out)


def psnr(a, b):
    check(len(a) == len(b), f"pictures of {len(a)} and {len(b)} bytes")
    squares = sum((x - y) * (x - y) for x, y in zip(a, b))
    return math.inf if squares == 0 else 10 * math.log10(255 * 255 * len(a) / squares)


def loudness(source):
    done = run("ffmpeg", "-hide_banner", "-nostats", "-i", source, "-map", "0:a", "-af", "ebur128", "-f", "null", "-")
    text = done.stderr.decode()
    summary = text[text.rindex("Integrated loudness:"):]
    return float(summary.split("I:")[1].split("LUFS")[0])


def probe(path):
    done = run("ffprobe", "-v", "error", "-show_entries", "stream=codec_name,pix_fmt,width,height,sample_rate,"
               "r_frame_rate:format=duration", "-of", "json", path)
    check(done.returncode == 0, f"ffprobe cannot read {path}: {done.stderr.decode()}")
    return json.loads(done.stdout)


def main(sim, game_dir):
    sim, game_dir = os.path.abspath(sim), os.path.abspath(game_dir)
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "play.sim")
        with open(script, "w") as out:
            out.write(PLAY)
        video, mix = os.path.join(scratch, "play.webm"), os.path.join(scratch, "mix.wav")
        done = run(sim, "--install-dir", game_dir, "--video", video, "--video-mix", mix, script, cwd=scratch)
        check(done.returncode == 0 and not done.stderr, f"the filmed run failed or spoke: {done.stderr.decode()}")
        ticks = [json.loads(line)["tick"] for line in done.stdout.decode().splitlines()]

        info = probe(video)
        streams = {s["codec_name"]: s for s in info["streams"]}
        check(set(streams) == {"vp9", "opus"}, f"not VP9 and Opus: {list(streams)}")
        v = streams["vp9"]
        check((v["width"], v["height"], v["pix_fmt"], v["r_frame_rate"]) == (720, 960, "yuv444p", "60/1"),
              f"not 720 x 960 4:4:4 at 60 frames a second: {v}")
        duration, play = float(info["format"]["duration"]), ticks[-1] / 1000
        check(abs(duration - play) <= 1 / 60, f"the video lasts {duration} s, the play {play} s")

        for name, tick in [("menu.png", ticks[0]), ("round.png", ticks[1])]:
            frame = math.ceil((tick + 50) * 60 / 1000)  # 50 ms into the 100 the shot is held
            decoded = raw_rgb(video, "-vf", f"select=eq(n\\,{frame})")
            expected = scaled(raw_rgb(os.path.join(scratch, name)), 240, 3)
            quality = psnr(decoded, expected)
            check(quality >= 35, f"frame {frame} against {name}: {quality:.1f} dB")
            print(f"video_test: frame {frame} against {name}: {quality:.1f} dB")
            # The comparison tells pictures apart: the other shot is far below that.
            other = scaled(raw_rgb(os.path.join(scratch, "round.png" if name == "menu.png" else "menu.png")), 240, 3)
            check(psnr(decoded, other) < 25, f"frame {frame} is as near the other shot as to {name}")

        mixed, track = loudness(mix), loudness(video)
        check(abs(mixed - track) <= 1, f"the track is {track} LUFS, the mix {mixed} LUFS")

        # The script's own video command, at another scale, from where it stands.
        second = os.path.join(scratch, "second.webm")
        with open(script, "w") as out:
            out.write(f"until MainMenu\nvideo {second} 2\nrun 1000\n")
        done = run(sim, "--install-dir", game_dir, script)
        check(done.returncode == 0, f"the video command failed: {done.stderr.decode()}")
        info = probe(second)
        v = next(s for s in info["streams"] if s["codec_name"] == "vp9")
        check((v["width"], v["height"]) == (480, 640), f"not at scale 2: {v}")
        check(abs(float(info["format"]["duration"]) - 1.0) <= 1 / 60, f"not the second filmed: {info['format']}")

        # Without a sound device the track is there, silent, as long as the pictures.
        silent = os.path.join(scratch, "silent.webm")
        with open(script, "w") as out:
            out.write(f"until MainMenu\ntap 120 234\nvideo {silent}\nautoplay 1000 20\n")  # a round: voices
        done = run(sim, "--install-dir", game_dir, "--no-audio", script)
        check(done.returncode == 0, f"the silent run failed: {done.stderr.decode()}")
        info = probe(silent)
        check({s["codec_name"] for s in info["streams"]} == {"vp9", "opus"}, f"no Opus track: {info}")
        check(abs(float(info["format"]["duration"]) - 1.0) <= 1 / 60, f"not the second filmed: {info['format']}")
        pcm = run("ffmpeg", "-v", "error", "-i", silent, "-map", "0:a", "-f", "s16le", "-").stdout
        check(pcm and not any(pcm), "the track of a machine without sound is not silent")

        # What cannot be filmed is refused, with its reason.
        with open(script, "w") as out:
            out.write(f"until MainMenu\nvideo {second}\nvideo {second}\n")
        for args, status, said in [
            (["--video", os.path.join(scratch, "missing", "x.webm"), script], 1, "video: cannot write"),
            (["--video", video, "--video-scale", "0", script], 2, "--video-scale takes a whole number from 1 to 8"),
            (["--video-scale", "2", script], 2, "--video-scale and --video-mix go with --video"),
            ([script], 2, "one video a run"),
        ]:
            done = run(sim, "--install-dir", game_dir, *args)
            check(done.returncode == status and said in done.stderr.decode(),
                  f"{args}: {done.returncode}, {done.stderr.decode()}")
    print("video_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except TestFailure as failure:
        print(f"video_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
