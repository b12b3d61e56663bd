"""bonko --play in a real window under Xvfb: a recorded play (every input kind a recording holds)
replays at 1x and at 4x to the state bonko-sim reaches on the same recording (--dump-state), the
title says when the replay has ended, Escape ends it, clicks in the window never reach the game,
and the player's settings and preferences are neither read nor written (while the game itself
remembers --captions there).

usage: replay_window_test.py BONKO BONKO_SIM [--software-renderer]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import TestFailure, wait_for  # noqa: E402

SCALE = 3
START = (46, 233)
OFFICE = (120, 200)
SLOTS = [(28, 56), (96, 56), (160, 56), (24, 106), (96, 106), (168, 106), (20, 170), (96, 170), (172, 170)]
UNMATCHABLE = {"tick", "presented", "sounds", "messages"}
# A high score the replay must neither see (it starts from a fresh directory) nor overwrite.
PLAYER_SETTINGS = "[Settings]\nHighScore=number:987654\n"


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def recording():
    """A play of about twenty seconds: the menu's Start, the office, taps on every slot, a right
    click, keys, slots taken by keys and the pad, a focus loss and its return, frames of 16 and
    17 ms."""
    lines = ["# A play recorded by bonko --record", "start-tick 777"]
    frame = 0

    def frames(n):
        nonlocal frame
        for _ in range(n):
            lines.append(f"frame {16 + frame % 2}")
            frame += 1

    def tap(x, y, kind="pen"):
        lines.extend([f"{kind} down {x} {y}", f"{kind} up {x} {y}"])

    frames(30)
    tap(*START)
    frames(60)
    tap(*OFFICE)
    frames(120)
    for i in range(110):
        sx, sy = SLOTS[i % len(SLOTS)]
        tap(sx + 35, sy + 45)
        if i == 30:
            lines.append("focus lose")
            frames(20)
            lines.append("focus gain")
        if i == 50:
            lines.extend(["key up down", "key up up", "key 38 down", "key 38 up"])
        if i == 70:
            tap(100, 100, "alt")
        # Slots taken by the keypad, the letter block and the pad: the taps they stand for are no
        # line of the recording, the replay makes them again in the frame of their key.
        if i in (40, 60, 80, 100):
            lines.extend(["key kp5 down", "key kp5 up", "key r down", "key r up", "key kp3 down", "key kp3 up"])
        if i in (45, 85):
            lines.extend(["pad stick 0 -1", "pad a down", "pad a up", "pad stick 0 0"])
        frames(9)
    lines.append("print")
    return "\n".join(lines) + "\n"


def title(env, window):
    return xsession.run(["xdotool", "getwindowname", window], env, check=False).stdout.strip()


def snapshot(root):
    """Every file under root with its bytes and modification time."""
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            found[path] = (open(path, "rb").read(), os.stat(path).st_mtime_ns)
    return found


def watch(game, record, dump, env, speed_keys, extra, clicks=True):
    """Plays `record` to its end, then Escape; the state dumped at the end and what stderr said."""
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen([game, "--play", record, "--dump-state", dump] + extra, env=env,
                               stdout=subprocess.DEVNULL, stderr=errors, stdin=subprocess.DEVNULL)
    try:
        window = xsession.find_window(env, "BONKO.*")
        for _ in range(speed_keys):
            xsession.key(env, window, "Right")
        if speed_keys:
            wait_for("the title's speed", lambda: "at 4x" in title(env, window), timeout=10)
        if clicks:
            # Clicks on the slots and Start while it plays: none may reach the game.
            for sx, sy in SLOTS[:3] + [START]:
                xsession.click(env, window, (sx + 35) * SCALE, (sy + 45) * SCALE)
            xsession.key(env, window, "space")
            wait_for("the title's pause", lambda: "paused" in title(env, window), timeout=10)
            time.sleep(0.5)
            xsession.key(env, window, "space")
        wait_for("the end of the replay", lambda: title(env, window).endswith("the replay has ended"),
                 timeout=120)
        time.sleep(0.3)
        xsession.key(env, window, "Escape")
        code = xsession.end(process, 30)
        errors.seek(0)
        said = errors.read().decode()
        check(code == 0, f"Escape ended the replay with {code}: {said.strip()}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return json.load(open(dump)), said


def record_in_window(game, record, env):
    """A play recorded by the game itself (a header, check lines): the day started, taps on the
    slots, Ctrl+Q."""
    process = subprocess.Popen([game, "--record", record], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    window = xsession.find_window(env)
    time.sleep(4)
    xsession.click(env, window, START[0] * SCALE + 1, START[1] * SCALE + 1)
    time.sleep(1.5)
    xsession.click(env, window, OFFICE[0] * SCALE + 1, OFFICE[1] * SCALE + 1)
    deadline = time.monotonic() + 6
    while time.monotonic() < deadline:
        for sx, sy in SLOTS:
            xsession.click(env, window, (sx + 35) * SCALE, (sy + 45) * SCALE)
    xsession.key(env, window, "ctrl+q")
    check(xsession.end(process, 30) == 0, "the recorded play did not end with 0")


def main(game, sim, renderer):
    game_dir = os.path.dirname(os.path.abspath(game))
    with tempfile.TemporaryDirectory() as scratch, xsession.Xvfb() as x:
        record = os.path.join(scratch, "play.sim")
        open(record, "w").write(recording())
        done = subprocess.run([sim, "--install-dir", game_dir, record], capture_output=True, text=True,
                              timeout=120)
        check(done.returncode == 0, f"bonko-sim failed on the recording: {done.stderr.strip()}")
        expected = json.loads(done.stdout.strip().splitlines()[-1])
        check(expected["state"] == "Round" and expected["score"] > 0,
              f"the recording does not play a round with hits: {expected['state']}, {expected['score']}")

        data = os.path.join(scratch, "data")
        config = os.path.join(scratch, "config")
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(os.path.join(data, "Larkwell", "Bonkathon"))
        os.makedirs(os.path.join(config, "bonko"))
        os.makedirs(runtime, mode=0o700)
        open(os.path.join(data, "Larkwell", "Bonkathon", "settings.ini"), "w").write(PLAYER_SETTINGS)
        open(os.path.join(config, "bonko", "preferences.ini"), "w").write("captions=0\n")
        before = snapshot(data) | snapshot(config)
        private = os.path.join(scratch, "tmp")
        os.makedirs(private)
        env = x.env(XDG_DATA_HOME=data, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, TMPDIR=private,
                    SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(scratch, "audio.raw"), **renderer)
        # --captions on a replay shows them without remembering the choice.
        for speed_keys, name, extra in ((0, "1x", []), (2, "4x", ["--captions"])):
            dump = os.path.join(scratch, f"state-{name}.json")
            started = time.monotonic()
            state, _ = watch(game, record, dump, env, speed_keys, extra)
            print(f"replay_window_test: the replay at {name} took {time.monotonic() - started:.1f} s")
            differ = {k: (v, state.get(k)) for k, v in expected.items()
                      if k not in UNMATCHABLE and state.get(k) != v}
            check(not differ, f"the replay at {name} differs from bonko-sim's: {differ}")
            check(state["highScore"] != 987654, "the replay read the player's settings")
        check(snapshot(data) | snapshot(config) == before, "the replay touched the player's files")

        # The game itself (no replay) remembers --captions in the preferences.
        prefs = os.path.join(config, "bonko", "preferences.ini")
        process = subprocess.Popen([game, "--captions"], env=env | {"XDG_DATA_HOME": os.path.join(scratch, "own")},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        xsession.key(env, xsession.find_window(env), "ctrl+q")
        check(xsession.end(process, 30) == 0, "the game with --captions did not end with 0")
        check("captions=1" in open(prefs).read().splitlines(), "--captions was not remembered")

        # A recording the game made checks itself as it replays: every check holds; with one tap
        # moved, the replay says where it parted. (The state's hash holds what the sound device
        # has played, so both runs use the same device, one that plays at a steady pace.)
        quiet = x.env(XDG_DATA_HOME=data, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, TMPDIR=private,
                      SDL_AUDIODRIVER="dummy", **renderer)
        recorded = os.path.join(scratch, "recorded.sim")
        record_in_window(game, recorded, quiet | {"XDG_DATA_HOME": os.path.join(scratch, "rec-data")})
        lines = open(recorded).read().splitlines()
        check(any(line.startswith("check ") for line in lines), "the game's recording has no check lines")
        state, said = watch(game, recorded, os.path.join(scratch, "recorded.json"), quiet, 2, [], clicks=False)
        check("warning" not in said, f"the game's own recording did not replay cleanly: {said.strip()}")
        taps = [i for i, line in enumerate(lines) if line.startswith("pen down ")]
        check(len(taps) > 10, "too few taps were recorded")
        # The taps of the second half moved off the slots (one alone may have missed anyway).
        moved = os.path.join(scratch, "moved.sim")
        first_moved = sum(line.startswith("frame ") for line in lines[:taps[len(taps) // 2]])
        for i in taps[len(taps) // 2:]:
            lines[i] = "pen down 1 1"
        open(moved, "w").write("\n".join(lines) + "\n")
        state, said = watch(game, moved, os.path.join(scratch, "moved.json"), quiet, 2, [], clicks=False)
        parted = re.search(r"the play went apart by frame (\d+)", said)
        check(parted, f"moved taps were not reported: {said.strip()}")
        check(int(parted.group(1)) > first_moved, f"reported at frame {parted.group(1)}, before the first "
              f"moved tap (frame {first_moved + 1})")
        check(os.listdir(private) == [], f"the private data directory was left: {os.listdir(private)}")
    print("replay_window_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2], xsession.renderer_env(sys.argv[3:]))
    except TestFailure as failure:
        print(f"replay_window_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
