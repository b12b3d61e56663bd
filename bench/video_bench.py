#!/usr/bin/python3
"""bonko-sim --video against its peers, in one run, on one core (the process pinned to it, libvpx
on one thread): a scripted play of some minutes (weeks of autoplay) filmed at scale 3, against the
same play in the simulator without a video, and against the play's own length (real time).

    bench/video_bench.py [--sim build/tools/bonko-sim] [--game-dir build/game] [--minutes 20]

Prints the figures and one RATIO line per target: the filming must be faster than real time.
Timings here are noisy (a shared machine): read the ratios of one run.
"""
import argparse
import os
import subprocess
import tempfile
import time


def timed(args, core):
    """Wall seconds of one run pinned to `core`."""
    start = time.monotonic()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   preexec_fn=lambda: os.sched_setaffinity(0, {core}))
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", default="build/tools/bonko-sim")
    parser.add_argument("--game-dir", default="build/game")
    parser.add_argument("--minutes", type=float, default=20)
    args = parser.parse_args()
    core = sorted(os.sched_getaffinity(0))[-1]
    play_ms = int(args.minutes * 60000)
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "play.sim")
        with open(script, "w") as out:
            # The menu, then rounds and the screens between them for the rest of the time.
            out.write(f"until MainMenu\ntap 120 234\nautoplay {play_ms} 17\n")
        base = [args.sim, "--install-dir", args.game_dir]
        alone = timed(base + [script], core)
        video = os.path.join(scratch, "play.webm")
        filmed = timed(base + ["--video", video, script], core)
        size = os.path.getsize(video)
    minutes = args.minutes
    print(f"play: {minutes:g} min, on core {core}")
    print(f"bonko-sim alone:   {alone:8.1f} s")
    print(f"bonko-sim --video: {filmed:8.1f} s  ({filmed / minutes:.1f} s per minute of play)")
    print(f"video size:        {size / 1e6:8.1f} MB ({size / 1e6 / minutes:.1f} MB per minute of play)")
    print(f"RATIO filming / real time: {filmed / (minutes * 60):.3f} (target < 1)")
    print(f"RATIO filming / simulator alone: {filmed / alone:.1f}")


if __name__ == "__main__":
    main()
