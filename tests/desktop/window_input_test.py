"""The desktop window for a handheld and a living room, under Xvfb: a game controller (SDL's virtual
one, driven through BONKO_VIRTUAL_PAD along SDL's own controller path) plays a round in the real
window, and so do the keypad and the letter block through xdotool; each recording replays in
bonko-sim to the state the game dumped. On a 1280 x 800 screen, --scale fit --fullscreen shows the
picture 800 pixels tall; the window's size, place and full screen are remembered from one run to
the next in the preferences file, and a damaged one is said and ignored.

usage: window_input_test.py BONKO BONKO_SIM [--software-renderer]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_window_test as window_test  # noqa: E402
import xsession  # noqa: E402
from xsession import TestFailure, wait_for  # noqa: E402

check = window_test.check
# The slot directions of the left stick (x, y), y = -1 up, and the middle.
DIRECTIONS = [(-1, -1), (0, -1), (1, -1), (-1, 0), (0, 0), (1, 0), (-1, 1), (0, 1), (1, 1)]
KEYPAD = ["KP_7", "KP_8", "KP_9", "KP_4", "KP_5", "KP_6", "KP_1", "KP_2", "KP_3"]
# The same keys as Num Lock off names them, and the letter block.
KEYPAD_OFF = ["KP_Home", "KP_Up", "KP_Prior", "KP_Left", "KP_Begin", "KP_Right", "KP_End", "KP_Down",
              "KP_Next"]
BLOCK = ["r", "t", "y", "f", "g", "h", "v", "b", "n"]


class Run:
    """One start of the game with its own data, runtime and config directories."""

    def __init__(self, x, scratch, name, game, renderer, args=(), **extra):
        self.dir = os.path.join(scratch, name)
        self.data = os.path.join(self.dir, "data")
        self.config = os.path.join(self.dir, "config") if "XDG_CONFIG_HOME" not in extra \
            else extra["XDG_CONFIG_HOME"]
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(self.data)
        os.makedirs(runtime, mode=0o700)
        self.record = os.path.join(self.dir, "play.sim")
        self.dump = os.path.join(self.dir, "state.json")
        env = dict(XDG_DATA_HOME=self.data, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=self.config,
                   # The disk driver plays like a sound card (the dummy one stops the music, which a
                   # replay would not match).
                   SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(self.dir, "audio.raw"), **renderer)
        env.update(extra)
        self.env = x.env(**env)
        self.log_path = os.path.join(self.dir, "game.err")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([game, "--record", self.record, "--dump-state", self.dump, *args],
                                        env=self.env, stdout=self.log, stderr=self.log,
                                        stdin=subprocess.DEVNULL)
        self.window = xsession.find_window(self.env)

    def focus(self):
        xsession.run(["xdotool", "windowfocus", "--sync", self.window], self.env, check=False)

    def quit(self):
        xsession.key(self.env, self.window, "ctrl+q")
        check(xsession.end(self.process, 30) == 0, "Ctrl+Q did not end the game with 0")
        self.log.close()
        return json.load(open(self.dump))

    def stderr(self):
        return open(self.log_path).read()

    def position(self):
        out = xsession.run(["xdotool", "getwindowgeometry", "--shell", self.window], self.env).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])


def to_round(run, menu, day, press):
    """From the menu to a running round with `press` (the pad's A, or Return and Space) alone."""
    wait_for("the main menu", lambda: window_test.looks_like(run.env, run.window, menu, 0.9), timeout=60)
    press()
    wait_for("the day screen", lambda: window_test.looks_like(run.env, run.window, day, 0.9), timeout=20)
    press()
    time.sleep(1.5)  # the round's first characters rise


def pad_play(x, scratch, game, sim, game_dir, renderer, menu, day):
    script = os.path.join(scratch, "pad.txt")
    open(script, "w").close()

    def pad(*lines):
        with open(script, "a") as out:
            out.write("".join(line + "\n" for line in lines))
        time.sleep(0.08)

    run = Run(x, scratch, "pad", game, renderer, BONKO_VIRTUAL_PAD=script)
    run.focus()  # SDL passes a pad's input only to the window with the keyboard's focus
    to_round(run, menu, day, lambda: (pad("a down"), pad("a up")))
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        for dx, dy in DIRECTIONS:
            pad(f"leftx {dx * 32767}", f"lefty {dy * 32767}")
            pad("a down")
            pad("a up")
    # Start pauses and resumes between two frames, and again over many; the replay owes no time
    # for either.
    for _ in range(3):
        pad("start down", "start up", "start down", "start up")
        time.sleep(0.1)
    pad("leftx 0", "lefty 0", "dpup down", "dpup up", "start down", "start up")
    time.sleep(0.5)
    pad("start down", "start up")
    time.sleep(0.3)
    state = run.quit()
    check(state["state"] == "Round", f"the pad's play ended in {state['state']}, not in the round")
    check(state["score"] > 0, "the pad scored nothing in the real window")
    lines = open(run.record).read().splitlines()
    pads = sorted({line for line in lines if line.startswith("pad ")})
    sticks = {tuple(float(v) for v in line.split()[2:]) for line in pads if line.startswith("pad stick ")}
    check(sticks == {(float(dx), float(dy)) for dx, dy in DIRECTIONS}, f"the stick was recorded as {sticks}")
    for wanted in ("pad a down", "pad a up", "pad up down", "pad start down", "pad start up"):
        check(wanted in lines, f"the recording has no '{wanted}' among {pads}")
    check("skips" not in run.stderr(), f"the virtual pad skipped lines: {run.stderr()}")
    window_test.replays_to(sim, game_dir, run.record, state)
    return state


def key_play(x, scratch, game, sim, game_dir, renderer, menu, day):
    run = Run(x, scratch, "keys", game, renderer)
    to_round(run, menu, day, lambda: xsession.key(run.env, run.window, "Return"))
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        for keys in (KEYPAD, KEYPAD_OFF, BLOCK):
            run.focus()
            xsession.run(["xdotool", "key", "--clearmodifiers", *keys], run.env)
    state = run.quit()
    check(state["state"] == "Round", f"the keys' play ended in {state['state']}, not in the round")
    check(state["score"] > 0, "the keypad and the letter block scored nothing in the real window")
    lines = open(run.record).read().splitlines()
    # The keys by their codes: the keypad's 7 and 3, the block's first and last.
    for wanted in ("key 103 down", "key 99 up", "key 193 down", "key 201 up"):
        check(wanted in lines, f"the recording has no '{wanted}'")
    window_test.replays_to(sim, game_dir, run.record, state)
    return state


def picture_box(env):
    """The bounding box (left, top, right, bottom) of what is not black on the whole screen."""
    shot = xsession.Picture(env, "root")
    rows = [y for y in range(shot.height) if any(sum(shot.at(x, y)) > 24 for x in range(0, shot.width, 4))]
    cols = [x for x in range(shot.width) if any(sum(shot.at(x, y)) > 24 for y in range(0, shot.height, 4))]
    check(rows and cols, "the screen is black")
    return cols[0], rows[0], cols[-1] + 1, rows[-1] + 1


def fit_full_screen(scratch, game, renderer, menu):
    with xsession.Xvfb(1280, 800) as x, WindowManager(x):
        run = Run(x, scratch, "fit", game, renderer, ["--scale", "fit", "--fullscreen"])
        wait_for("the menu in full screen", lambda: xsession.geometry(run.env, run.window) == (1280, 800), 20)
        time.sleep(2)
        box = picture_box(run.env)
        xsession.run(["import", "-window", "root", os.path.join(scratch, "fit.png")], run.env)
        run.quit()
        check(box == (340, 0, 940, 800), f"--scale fit in full screen shows the picture at {box}, "
                                         "not 600 x 800 in the middle")
        prefs = open(os.path.join(run.config, "bonko", "preferences.ini")).read().splitlines()
        for wanted in ("window.scale=fit", "window.fullscreen=1"):
            check(wanted in prefs, f"the preferences lack {wanted}: {prefs}")


def remembered(scratch, game, renderer):
    with xsession.Xvfb() as x, WindowManager(x):
        config = os.path.join(scratch, "remembered-config")
        first = Run(x, scratch, "first", game, renderer, ["--scale", "2"], XDG_CONFIG_HOME=config)
        check(xsession.geometry(first.env, first.window) == (480, 640), "--scale 2 is not 480 x 640")
        xsession.run(["xdotool", "windowsize", "--sync", first.window, "500", "700"], first.env)
        xsession.run(["xdotool", "windowmove", "--sync", first.window, "120", "90"], first.env)
        time.sleep(0.5)
        where = first.position()
        first.quit()
        prefs = open(os.path.join(config, "bonko", "preferences.ini")).read().splitlines()
        for wanted in ("window.scale=2", "window.width=500", "window.height=700", "window.fullscreen=0"):
            check(wanted in prefs, f"the preferences lack {wanted}: {prefs}")
        # The place as SDL has it (the window manager's frame may put xdotool's a pixel apart).
        check(any(line.startswith("window.x=") for line in prefs) and
              any(line.startswith("window.y=") for line in prefs), f"the preferences lack the place: {prefs}")

        # Opened as it was left; then F11, and the next start is in full screen.
        second = Run(x, scratch, "second", game, renderer, XDG_CONFIG_HOME=config)
        check(xsession.geometry(second.env, second.window) == (500, 700), "the size was not remembered")
        check(second.position() == where, f"opened at {second.position()}, not at {where}")
        xsession.key(second.env, second.window, "F11")
        wait_for("full screen", lambda: xsession.geometry(second.env, second.window) == (1280, 1024), 10)
        second.quit()
        third = Run(x, scratch, "third", game, renderer, XDG_CONFIG_HOME=config)
        wait_for("full screen remembered", lambda: xsession.geometry(third.env, third.window) == (1280, 1024), 10)
        third.quit()
        # --window over it: back in the window of the size remembered all along.
        fourth = Run(x, scratch, "fourth", game, renderer, ["--window"], XDG_CONFIG_HOME=config)
        check(xsession.geometry(fourth.env, fourth.window) == (500, 700), "--window did not open the window")
        fourth.quit()

        # A damaged file: said once, ignored (the opening scale), and replaced by a good one at the end.
        with open(os.path.join(config, "bonko", "preferences.ini"), "w") as out:
            out.write("window.width=500\nthis is not a preference\n")
        fifth = Run(x, scratch, "fifth", game, renderer, XDG_CONFIG_HOME=config)
        check(xsession.geometry(fifth.env, fifth.window) == (720, 960), "a damaged file was not ignored")
        fifth.quit()
        check(fifth.stderr().count("preferences.ini are ignored") == 1, f"the damage was not said once: {fifth.stderr()}")
        prefs = open(os.path.join(config, "bonko", "preferences.ini")).read()
        check("this is not" not in prefs and "window.width=720" in prefs, f"the file was not rewritten: {prefs}")


class WindowManager:
    """openbox on the server, which carries out full screen and places windows where asked."""

    def __init__(self, x):
        self.x = x

    def __enter__(self):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=self.x.env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: "window id" in xsession.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], self.x.env(), check=False).stdout, 20)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)


def main(game, sim, renderer):
    game_dir = os.path.dirname(os.path.abspath(game))
    with tempfile.TemporaryDirectory() as scratch:
        menu, day = window_test.sim_shots(sim, game_dir, scratch)
        with xsession.Xvfb() as x:
            pad_play(x, scratch, game, sim, game_dir, renderer, menu, day)
            key_play(x, scratch, game, sim, game_dir, renderer, menu, day)
        fit_full_screen(scratch, game, renderer, menu)
        remembered(scratch, game, renderer)
    print("window_input_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2], xsession.renderer_env(sys.argv[3:]))
    except TestFailure as failure:
        print(f"window_input_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
