"""The ends of the game in its real window under Xvfb, a table of cases: SIGTERM, SIGINT and SIGHUP
before the window comes, while loading, in the menu, in a round and over the About box; the window manager's close button
in a round while the music plays (the window leaves the screen at once, before the music has
drained); no XDG_RUNTIME_DIR; the lock file and socket of a killed instance, and the About box it
had open. Each ends with 0 within 5 s, in the stage it was in, with the settings written. Then the
second starts: one that raises the running game; one whose first is stopped, or runs on another
display, and says so; and a display that does not exist.

usage: shutdown_test.py BONKO BONKO_SIM CLOSE_WINDOW [--software-renderer]
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from game_window_test import OFFICE, SCALE, START, looks_like, sim_shots  # noqa: E402
from xsession import TestFailure, wait_for  # noqa: E402

END_WITHIN = 5.0  # seconds from the request to the end of the process
OFF_SCREEN_WITHIN = 1.0  # seconds from the close button to the window's leaving the screen
ABOUT = "About BONKO"
STAGE_STATES = {"start": ("LoadingStart", "Loading"), "loading": ("LoadingStart", "Loading"), "menu": ("MainMenu",), "round": ("Round",),
                "about": ("MainMenu",)}


def check(condition, message):
    if not condition:
        raise TestFailure(message)


class Game:
    """One start of the game with its own files, a data and a runtime directory, its dump and its
    stderr."""

    def __init__(self, ctx, data, runtime, env_changes=None, display=None):
        self.ctx, self.data = ctx, data
        self.dump = tempfile.mktemp(dir=ctx.scratch, suffix=".json")
        self.err = tempfile.mktemp(dir=ctx.scratch, suffix=".err")
        env = (display or ctx.x).env(XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime, SDL_AUDIODRIVER="disk",
                                    SDL_DISKAUDIOFILE=os.path.join(ctx.scratch, "audio.raw"), **ctx.renderer)
        for name, value in (env_changes or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.env = env
        self.process = subprocess.Popen([ctx.game, "--dump-state", self.dump], env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(self.err, "w"), stdin=subprocess.DEVNULL)
        self.window = None

    def said(self):
        return open(self.err).read()

    def find_window(self):
        self.window = xsession.find_window(self.env)
        return self.window

    def reach(self, stage):
        """Brings the game to `stage`: start (it has taken the lock, before its window comes),
        loading (its window has just come), menu, round, about."""
        if stage == "start":
            lock = os.path.join(self.data, "Larkwell", "Bonkathon", "bonko-BONKO.lock")
            wait_for("the lock taken", lambda: os.path.exists(lock) and ".sock" in open(lock).read(),
                     interval=0.001)
            return
        self.find_window()
        if stage == "loading":
            return
        wait_for("the main menu", lambda: looks_like(self.env, self.window, self.ctx.menu, 0.9), timeout=60)
        if stage == "about":
            xsession.key(self.env, self.window, "ctrl+a")
            wait_for("the About box", lambda: about_boxes(self.env))
        elif stage == "round":
            xsession.click(self.env, self.window, START[0] * SCALE + 1, START[1] * SCALE + 1)
            wait_for("the day screen", lambda: looks_like(self.env, self.window, self.ctx.day, 0.97), timeout=20)
            xsession.click(self.env, self.window, OFFICE[0] * SCALE + 1, OFFICE[1] * SCALE + 1)
            time.sleep(1.5)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def about_boxes(env):
    """The About box's windows, from the server's tree: xdotool does not find SDL's boxes."""
    tree = xsession.run(["xwininfo", "-root", "-tree"], env, check=False).stdout
    return [line.split()[0] for line in tree.splitlines() if f'"{ABOUT}"' in line]


def settings_stamp(data):
    """What tells one writing of the settings file from another: it is replaced whole each time."""
    path = os.path.join(data, "Larkwell", "Bonkathon", "settings.ini")
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return st.st_ino, st.st_mtime_ns


def ends_in_order(game, stage, request, name):
    """Asks the game to end with `request`, then holds it to the orderly end: 0 within END_WITHIN,
    the settings written, the dump showing the stage."""
    before = settings_stamp(game.data)
    started = time.monotonic()
    request()
    try:
        code = game.process.wait(END_WITHIN + 10)
    except subprocess.TimeoutExpired:
        game.kill()
        raise TestFailure(f"{name}: the game did not end")
    took = time.monotonic() - started
    check(took <= END_WITHIN, f"{name}: the end took {took:.1f} s")
    check(code == 0, f"{name}: ended with {code}; stderr: {game.said()[-400:]!r}")
    after = settings_stamp(game.data)
    check(after is not None and after != before, f"{name}: the settings were not written at the end")
    check(xsession.settings_high_score(game.data) is not None, f"{name}: the settings hold no high score")
    state = json.load(open(game.dump))["state"]
    check(state in STAGE_STATES[stage], f"{name}: ended in {state}, not in the {stage}")
    return took


def send(game, sig):
    return lambda: game.process.send_signal(sig)


def fresh(ctx):
    data = tempfile.mkdtemp(dir=ctx.scratch)
    runtime = tempfile.mkdtemp(dir=ctx.scratch)
    return data, runtime


# --- the cases ----------------------------------------------------------------------------------

def signal_case(sig, stage):
    def case(ctx, name):
        game = Game(ctx, *fresh(ctx))
        try:
            game.reach(stage)
            took = ends_in_order(game, stage, send(game, sig), name)
            if stage == "about":
                wait_for("the About box to go", lambda: not about_boxes(game.env), timeout=5)
            return f"{took:.2f} s"
        finally:
            game.kill()
    return case


def close_button_in_round(ctx, name):
    game = Game(ctx, *fresh(ctx))
    try:
        game.reach("round")
        audio = os.path.join(ctx.scratch, "audio.raw")
        check(os.path.getsize(audio) > 0, f"{name}: no audio is playing")
        closed = time.monotonic()
        off_screen = []

        def request():
            xsession.run([ctx.close_window, game.window], game.env)
            wait_for("the window to leave the screen",
                     lambda: not xsession.windows_named(game.env, "BONKO"), timeout=10, interval=0.02)
            off_screen.append(time.monotonic() - closed)
        took = ends_in_order(game, "round", request, name)
        check(off_screen[0] <= OFF_SCREEN_WITHIN, f"{name}: the window stayed {off_screen[0]:.2f} s on the screen")
        return f"off the screen in {off_screen[0]:.2f} s, ended in {took:.2f} s"
    finally:
        game.kill()


def no_runtime_directory(ctx, name):
    data, _ = fresh(ctx)
    game = Game(ctx, data, "", {"XDG_RUNTIME_DIR": None})
    try:
        game.reach("menu")
        return f"{ends_in_order(game, 'menu', send(game, signal.SIGTERM), name):.2f} s"
    finally:
        game.kill()


def after_a_killed_instance(stage):
    def case(ctx, name):
        data, runtime = fresh(ctx)
        killed = Game(ctx, data, runtime)
        try:
            killed.reach(stage)
            killed.process.send_signal(signal.SIGKILL)
            killed.process.wait()
        finally:
            killed.kill()
        left = os.listdir(runtime) + os.listdir(os.path.join(data, "Larkwell", "Bonkathon"))
        check(any(n.endswith(".sock") for n in left) and any(n.endswith(".lock") for n in left),
              f"{name}: the killed instance left no lock file and socket: {left}")
        if stage == "about":
            # Its box is its child, and goes with it.
            wait_for("the killed game's About box to go", lambda: not about_boxes(killed.env),
                     timeout=5)
        game = Game(ctx, data, runtime)
        try:
            game.reach("menu")
            return f"{ends_in_order(game, 'menu', send(game, signal.SIGTERM), name):.2f} s"
        finally:
            game.kill()
    return case


CASES = [(f"{sig.name} {where}", signal_case(sig, stage))
         for stage, where in [("start", "before the window"), ("loading", "while loading"), ("menu", "in the menu"), ("round", "in a round"),
                              ("about", "over the About box")]
         for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)]
CASES += [
    ("the close button in a round, the music playing", close_button_in_round),
    ("SIGTERM without XDG_RUNTIME_DIR", no_runtime_directory),
    ("a start after a killed instance", after_a_killed_instance("menu")),
    ("a start after a killed instance with its About box open", after_a_killed_instance("about")),
]


# --- second starts ------------------------------------------------------------------------------

def second_starts(ctx):
    data, runtime = fresh(ctx)
    first = Game(ctx, data, runtime)
    try:
        first.reach("menu")

        def second(env_changes=None, display=None, status=0):
            started = time.monotonic()
            other = Game(ctx, data, tempfile.mkdtemp(dir=ctx.scratch), env_changes, display)
            try:
                code = other.process.wait(END_WITHIN + 5)
            except subprocess.TimeoutExpired:
                other.kill()
                raise TestFailure("a second start did not end")
            check(time.monotonic() - started <= END_WITHIN, "a second start took too long")
            check(code == status, f"a second start ended with {code}, not {status}")
            return other.said()

        # Another runtime directory, the same settings: the same game, raised, nothing said.
        said = second()
        check(said == "", f"a second start that raised the first said {said!r}")
        check(len(xsession.windows_named(first.env, "BONKO")) == 1, "the second start left a window")

        first.process.send_signal(signal.SIGSTOP)
        try:
            said = second()
        finally:
            first.process.send_signal(signal.SIGCONT)
        check("does not answer" in said and str(first.process.pid) in said,
              f"the second start of a stopped game said {said!r}")

        with xsession.Xvfb() as elsewhere:
            # Refused, not answered: nothing came to the front, and the status says so.
            said = second(display=elsewhere, status=5)
        check(f"on display {ctx.x.display}, not on {elsewhere.display}" in said,
              f"the second start on another display said {said!r}")
        check(first.process.poll() is None, "the first instance ended")
        ends_in_order(first, "menu", send(first, signal.SIGTERM), "the first after the second starts")
    finally:
        first.kill()

    # A display named that does not exist.
    number = next(n for n in range(4000, 4100) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    done = subprocess.run([ctx.game], env=ctx.x.env(DISPLAY=f":{number}", XDG_DATA_HOME=fresh(ctx)[0]),
                          capture_output=True, text=True, timeout=20)
    check(done.returncode != 0, "a start on a display that does not exist reported success")
    check(f"the display could not be opened (DISPLAY=:{number})" in done.stderr,
          f"a start on a display that does not exist said {done.stderr!r}")


class Context:
    pass


def main(game, sim, close_window, renderer):
    ctx = Context()
    ctx.game, ctx.close_window, ctx.renderer = game, close_window, renderer
    failures = []
    with tempfile.TemporaryDirectory() as scratch, xsession.Xvfb() as x:
        ctx.scratch, ctx.x = scratch, x
        ctx.menu, ctx.day = sim_shots(sim, os.path.dirname(os.path.abspath(game)), scratch)
        for name, case in CASES:
            try:
                print(f"shutdown_test: {name}: {case(ctx, name)}", flush=True)
            except TestFailure as failure:
                print(f"shutdown_test: {name}: FAILED: {failure}", flush=True)
                failures.append(name)
        try:
            second_starts(ctx)
            print("shutdown_test: second starts and a missing display: as expected")
        except TestFailure as failure:
            print(f"shutdown_test: second starts: FAILED: {failure}", flush=True)
            failures.append("second starts")
    if failures:
        raise TestFailure(f"{len(failures)} cases failed: {', '.join(failures)}")
    print("shutdown_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2], sys.argv[3], xsession.renderer_env(sys.argv[4:]))
    except TestFailure as failure:
        print(f"shutdown_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
