"""The long play (long_play.sim, recorded by bonko-sim) through the desktop window under Xvfb:
bonko --play at 4x holds every check line of the recording (it says on stderr where a replay
parts; nothing may be said) and ends in the state bonko-sim's replay ends in (--dump-state). SDL's
disk driver plays the sound at a steady pace, as the simulator's output does, so even the music's
state (which the checks leave out) is the same at the end.

usage: window_test.py BONKO BONKO_SIM LONG_PLAY [--software-renderer]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
import xsession  # noqa: E402
from xsession import TestFailure, wait_for  # noqa: E402

UNMATCHABLE = {"tick", "presented", "sounds", "messages"}


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def title(env, window):
    return xsession.run(["xdotool", "getwindowname", window], env, check=False).stdout.strip()


def main(game, sim, long_play, renderer):
    game_dir = os.path.dirname(os.path.abspath(game))
    with tempfile.TemporaryDirectory() as scratch, xsession.Xvfb() as x:
        recording = os.path.join(scratch, "long.rec")
        made = subprocess.run([sim, "--install-dir", game_dir, "--record", recording, long_play],
                              capture_output=True, text=True, timeout=600)
        check(made.returncode == 0, f"bonko-sim could not record the long play: {made.stderr}")
        replayed = subprocess.run([sim, "--strict", "--install-dir", game_dir, recording], capture_output=True,
                                  text=True, timeout=600)
        check(replayed.returncode == 0, f"bonko-sim's replay parted: {replayed.stderr}")
        expected = json.loads(replayed.stdout.splitlines()[-1])
        checks = sum(line.startswith("check ") for line in open(recording))

        runtime = os.path.join(scratch, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = x.env(XDG_DATA_HOME=os.path.join(scratch, "data"), XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                    XDG_RUNTIME_DIR=runtime, SDL_AUDIODRIVER="disk",
                    SDL_DISKAUDIOFILE=os.path.join(scratch, "audio.raw"), **renderer)
        dump = os.path.join(scratch, "state.json")
        errors = tempfile.TemporaryFile()
        started = time.monotonic()
        process = subprocess.Popen([game, "--play", recording, "--dump-state", dump], env=env,
                                   stdout=subprocess.DEVNULL, stderr=errors, stdin=subprocess.DEVNULL)
        try:
            window = xsession.find_window(env, "BONKO.*")
            for _ in range(2):
                xsession.key(env, window, "Right")
            wait_for("the title's speed", lambda: "at 4x" in title(env, window), timeout=10)
            wait_for("the end of the replay", lambda: title(env, window).endswith("the replay has ended"),
                     timeout=240)
            xsession.key(env, window, "Escape")
            code = xsession.end(process, 30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        errors.seek(0)
        said = errors.read().decode()
        check(code == 0, f"the replay ended with {code}: {said}")
        check("warning" not in said, f"the window's replay parted from the recording: {said.strip()}")
        state = json.load(open(dump))
        differ = {k: (v, state.get(k)) for k, v in expected.items() if k not in UNMATCHABLE and state.get(k) != v}
        check(not differ, f"the window ends elsewhere than bonko-sim: {differ}")
    print(f"window_test: {checks} checks held in the window, {time.monotonic() - started:.0f} s at 4x")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2], sys.argv[3], xsession.renderer_env(sys.argv[4:]))
    except TestFailure as failure:
        print(f"window_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
