"""The desktop backend in a real window under Xvfb, driven by xdotool, with the probe application:
the opening scale, whole-number scaling with bars, clicks mapped to the screen and dropped on the
bars, a second start, Ctrl+Q, Escape and SIGTERM ending through the destroy handling (the high
score saved), and a start without a display.

usage: probe_window_test.py PROBE [--software-renderer]
"""
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import TestFailure, wait_for  # noqa: E402

RED, BLUE, WHITE, BLACK = (255, 0, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)


def near(colour, want):
    """The display's 5-6-5 pixels come back through the renderer a step off at most."""
    return all(abs(a - b) <= 8 for a, b in zip(colour, want))


class Probe:
    def __init__(self, program, env, log_dir, name):
        self.log = os.path.join(log_dir, name + ".out")
        self.err = os.path.join(log_dir, name + ".err")
        self.process = subprocess.Popen([program], env=env, stdout=open(self.log, "w"),
                                        stderr=open(self.err, "w"), stdin=subprocess.DEVNULL)

    def lines(self):
        return open(self.log).read().splitlines()

    def wait_line(self, line, timeout=20):
        wait_for(f"'{line}' from the probe", lambda: line in self.lines(), timeout)

    def inputs(self, code):
        return [l for l in self.lines() if l.startswith(f"input {code} ")]


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def main(program, renderer):
    with tempfile.TemporaryDirectory() as scratch, xsession.Xvfb() as x:
        data = os.path.join(scratch, "data")
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(data)
        os.makedirs(runtime, mode=0o700)
        env = x.env(XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime, SDL_AUDIODRIVER="dummy", **renderer)

        first = Probe(program, env, scratch, "first")
        first.wait_line("init highScore=0")
        window = xsession.find_window(env)
        width, height = xsession.geometry(env, window)
        check((width, height) == (720, 960), f"opened at {width} x {height}, not 3 x 240 x 320")

        # Scaled by exactly 3 with nearest neighbours: the red quarter ends at pixel 359, 479.
        def drawn():
            shot = xsession.Picture(env, window)
            return shot if near(shot.at(10, 10), RED) else None
        shot = wait_for("the first frame", drawn)
        for (px, py), want in {(359, 479): RED, (360, 479): BLUE, (359, 480): BLUE, (719, 959): BLUE}.items():
            check(near(shot.at(px, py), want), f"pixel {px},{py} is {shot.at(px, py)}, not {want}")

        # A second start raises the first and ends with 0, opening nothing.
        second = subprocess.run([program], env=env, capture_output=True, timeout=20)
        check(second.returncode == 0, f"the second start ended with {second.returncode}")
        check(len(xsession.windows_named(env, "BONKO")) == 1, "the second start left a window")
        check(first.process.poll() is None, "the first instance ended")

        xsession.click(env, window, 3 * 100 + 1, 3 * 50 + 2)
        wait_for("the first tap", lambda: first.inputs("0x10000"))
        check(first.inputs("0x10000") == ["input 0x10000 100 50"], f"tap mapped to {first.inputs('0x10000')}")
        check(first.inputs("0x20000") == ["input 0x20000 100 50"], "the release did not follow")
        wait_for("the tap drawn", lambda: near(xsession.Picture(env, window).at(3 * 100 + 1, 3 * 48 + 1), WHITE))

        # Larger, with bars: the screen keeps scale 3 at (40, 20); a click on a bar is no tap.
        xsession.run(["xdotool", "windowsize", "--sync", window, "800", "1000"], env)
        wait_for("the bars", lambda: near(xsession.Picture(env, window).at(20, 500), BLACK))
        shot = xsession.Picture(env, window)
        check(near(shot.at(40, 20), RED) and near(shot.at(39, 20), BLACK), "the screen is not at (40, 20)")
        xsession.click(env, window, 20, 500)
        xsession.click(env, window, 40 + 3 * 200 + 1, 20 + 3 * 300 + 1)
        wait_for("the second tap", lambda: len(first.inputs("0x10000")) == 2)
        check(first.inputs("0x10000")[1] == "input 0x10000 200 300", f"taps: {first.inputs('0x10000')}")
        xsession.click(env, window, 41, 21, button=3)
        wait_for("the secondary button", lambda: first.inputs("0x40000") == ["input 0x40000 0 0"])

        xsession.key(env, window, "ctrl+q")
        check(xsession.end(first.process) == 0, "Ctrl+Q did not end the probe with 0")
        check("shutdown highScore=2" in first.lines(), "no orderly shutdown after Ctrl+Q")
        check(xsession.settings_high_score(data) == 2, "the high score was not saved on Ctrl+Q")

        # The next start reads it back; SIGTERM ends it through the same destroy handling.
        again = Probe(program, env, scratch, "again")
        again.wait_line("init highScore=2")
        window = xsession.find_window(env)
        xsession.click(env, window, 30, 30)
        wait_for("a tap", lambda: again.inputs("0x10000"))
        again.process.send_signal(signal.SIGTERM)
        check(xsession.end(again.process) == 0, "SIGTERM did not end the probe with 0")
        check(xsession.settings_high_score(data) == 3, "the high score was not saved on SIGTERM")

        # Escape is button C: the program ends at once, still saving.
        third = Probe(program, env, scratch, "third")
        third.wait_line("init highScore=3")
        window = xsession.find_window(env)
        xsession.key(env, window, "Escape")
        check(xsession.end(third.process) == 0, "Escape did not end the probe with 0")
        check("shutdown highScore=3" in third.lines(), "no orderly shutdown after Escape")

        # No display at all: a clear message and a failure code, no window.
        bare = dict(env)
        bare.pop("DISPLAY")
        none = subprocess.run([program], env=bare, capture_output=True, text=True, timeout=20)
        check(none.returncode != 0, "a start without a display reported success")
        check("display" in none.stderr.lower(), f"no word of the display on stderr: {none.stderr!r}")
    print("probe_window_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], xsession.renderer_env(sys.argv[2:]))
    except TestFailure as failure:
        print(f"probe_window_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
