#!/usr/bin/env python3
"""Hours of virtual play in bonko-sim, checking that nothing the game holds grows.

    soak.py SIM GAMEDIR [--hours H] [--interval SECONDS]

Careful autoplay from the menu into deep overtime, in ten-minute pieces of virtual time (each ends
with a print, which also hands over the sounds the piece started). While it runs, the game's
resident memory, its open descriptors and the files in its TMPDIR are sampled every INTERVAL
seconds of wall time. Between the end of the loading and the last print, descriptors and
temporary files must stay at what they were, and resident memory may not rise more than 8 MB over
its peak of the first third. The run must exit 0 with no sanitizer report and overtime reached;
TMPDIR and the working directory are empty afterwards. Under ASan, the quarantine is held small
(ASAN_OPTIONS quarantine_size_mb=16 unless set) so that freed memory held for checking does not
read as growth. Prints the figures and exits 1 on any failure.

The documented eight-hour soak, under ASan:
    python3 tests/hostile/soak.py build-asan/tools/bonko-sim build-asan/game --hours 8
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SANITIZER_WORDS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")
RSS_SLACK_KB = 8 * 1024


def sample(pid, tmp):
    try:
        with open(f"/proc/{pid}/status") as f:
            rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        fds = len(os.listdir(f"/proc/{pid}/fd"))
    except (OSError, StopIteration):
        return None
    files = sum(len(d) + len(f) for _, d, f in os.walk(tmp))
    return rss, fds, files


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("sim")
    ap.add_argument("gamedir")
    ap.add_argument("--hours", type=float, default=8)
    ap.add_argument("--interval", type=float, default=1.0)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="bonko-soak-")
    cwd, tmp, data = (os.path.join(work, d) for d in ("cwd", "tmp", "data"))
    for d in (cwd, tmp, data):
        os.makedirs(d)
    pieces = max(1, round(args.hours * 6))
    script = os.path.join(work, "soak.sim")
    with open(script, "w") as f:
        # The first line printed says the loading is over.
        f.write("start-tick 9\nuntil MainMenu\nprint tick\n")
        for _ in range(pieces):
            f.write("autoplay 600000\nprint tick level overtime speedFactor\n")
        f.write("expect overtime true\n")
    env = dict(os.environ, TMPDIR=tmp)
    env.setdefault("ASAN_OPTIONS", "quarantine_size_mb=16")
    start = time.monotonic()
    out_path = os.path.join(work, "out")
    with open(out_path, "wb") as out, open(os.path.join(work, "err"), "wb") as err:
        proc = subprocess.Popen([sim_path(args.sim), "--install-dir", os.path.abspath(args.gamedir),
                                 "--data-dir", data, script], cwd=cwd, env=env, stdout=out, stderr=err)
        samples = []
        # Only samples taken wholly between the first print (the loading is over) and the last one
        # (after it the program ends: the settings' save and the shutdown open and close files) are
        # judged, however slowly a loaded machine runs either end.
        def printed():
            with open(out_path, "rb") as f:
                return f.read().count(b"\n")
        while proc.poll() is None:
            before = printed()
            s = sample(proc.pid, tmp)
            if s and before >= 1 and printed() < pieces + 1:
                samples.append(s)
            time.sleep(args.interval)
    elapsed = time.monotonic() - start
    stderr = open(os.path.join(work, "err"), errors="replace").read()
    lines = open(os.path.join(work, "out"), errors="replace").read().splitlines()
    problems = []
    if proc.returncode != 0:
        problems.append(f"exit {proc.returncode}")
    if any(w in stderr for w in SANITIZER_WORDS):
        problems.append("sanitizer report")
    if os.listdir(cwd) or os.listdir(tmp):
        problems.append("files left in the working directory or TMPDIR")
    settled = samples
    if len(settled) < 3:
        problems.append(f"only {len(samples)} samples (the run was too short to judge)")
    else:
        early = settled[: max(1, len(settled) // 3)]
        rss_early = max(s[0] for s in early)
        rss_late = max(s[0] for s in settled[len(settled) * 2 // 3:])
        fds, files = {s[1] for s in settled}, {s[2] for s in settled}
        if rss_late > rss_early + RSS_SLACK_KB:
            problems.append(f"resident memory grew from {rss_early // 1024} to {rss_late // 1024} MB")
        if len(fds) > 1:
            problems.append(f"descriptors changed: {sorted(fds)}")
        if len(files) > 1:
            problems.append(f"files in TMPDIR changed: {sorted(files)}")
        print(f"soak.py: {args.hours:g} h of play in {elapsed / 60:.1f} min wall, {len(samples)} samples; "
              f"resident {min(s[0] for s in settled) // 1024}-{max(s[0] for s in settled) // 1024} MB "
              f"(first third's peak {rss_early // 1024}, last third's {rss_late // 1024}); "
              f"descriptors {sorted(fds)}; files in TMPDIR {sorted(files)}")
    if lines:
        print(f"soak.py: last print {lines[-1]}")
    for p in problems:
        print(f"soak.py: FAIL {p}")
    if problems:
        print("  " + "\n  ".join(stderr.strip().splitlines()[-20:]))
        print(f"soak.py: kept {work}")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


def sim_path(sim):
    return os.path.abspath(sim)


if __name__ == "__main__":
    sys.exit(main())
