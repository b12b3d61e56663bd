"""A private X server for the desktop tests, and the few things they do with windows on it.

Every wait here has a bound: a slow machine gets more time, a broken run still ends.
"""
import os
import select
import signal
import subprocess
import shutil
import tempfile
import time


class TestFailure(Exception):
    pass


def renderer_env(options):
    """With --software-renderer, SDL draws without OpenGL: in a sanitizer build the GL drivers,
    loaded and unloaded at run time, leave leaks behind that no suppression can name."""
    return {"SDL_RENDER_DRIVER": "software"} if "--software-renderer" in options else {}


def wait_for(what, predicate, timeout=20.0, interval=0.05):
    """The predicate's first true answer within `timeout` seconds; TestFailure otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out waiting for {what}")
        time.sleep(interval)


class Xvfb:
    """Xvfb on a display number it picks itself, 1280 x 1024, no TCP."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([read_end], [], [], max(left, 0))
            if not ready:
                self.stop()
                raise TestFailure("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                self.stop()
                raise TestFailure("Xvfb ended before it had a display")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        # The front end's preferences (the window's size, place and scale) go beside the test's
        # data, never to the user's own, and never carry from one test into the next.
        data = extra.get("XDG_DATA_HOME")
        env["XDG_CONFIG_HOME"] = data.rstrip("/") + "-config" if data else self.config_home
        env.update(extra)
        return env

    @property
    def config_home(self):
        if getattr(self, "_config_home", None) is None:
            self._config_home = tempfile.mkdtemp(prefix="bonko-config-")
        return self._config_home

    def stop(self):
        if getattr(self, "_config_home", None):
            shutil.rmtree(self._config_home, ignore_errors=True)
            self._config_home = None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def run(args, env, timeout=20, check=True):
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
    if check and done.returncode != 0:
        raise TestFailure(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return done


def windows_named(env, name):
    done = run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env, check=False)
    return [line for line in done.stdout.split() if line]


def find_window(env, name="BONKO", timeout=30):
    return wait_for(f"a window called {name}", lambda: (windows_named(env, name) or [None])[0], timeout)


def geometry(env, window):
    out = run(["xdotool", "getwindowgeometry", "--shell", window], env).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


def click(env, window, x, y, button=1):
    run(["xdotool", "mousemove", "--window", window, str(x), str(y)], env)
    run(["xdotool", "click", "--window", window, str(button)], env)


def key(env, window, keys):
    # Without a window manager nothing gives the window the focus; XTEST keys go where it is.
    run(["xdotool", "windowfocus", "--sync", window], env, check=False)
    run(["xdotool", "key", "--clearmodifiers", keys], env)


class Picture:
    """A screenshot of one window, read from the PPM that ImageMagick's import writes."""

    def __init__(self, env, window):
        with tempfile.NamedTemporaryFile(suffix=".ppm") as shot:
            run(["import", "-window", window, "-depth", "8", f"ppm:{shot.name}"], env, timeout=30)
            data = open(shot.name, "rb").read()
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise TestFailure("the screenshot is not an 8-bit PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


def settings_high_score(data_home):
    path = os.path.join(data_home, "Larkwell", "Bonkathon", "settings.ini")
    if not os.path.exists(path):
        return None
    for line in open(path, encoding="utf-8", errors="replace"):
        name, _, value = line.partition("=")
        if name.strip() == "HighScore" and value.strip().startswith("number:"):
            return int(value.strip()[len("number:"):])
    return None


def end(process, timeout=20):
    """Waits for `process` to end by itself; kills it (and fails) when it does not."""
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        process.wait()
        raise TestFailure(f"{process.args[0]} did not end within {timeout} s")
