"""What the game's window shows under Xvfb, exactly: its icon (_NET_WM_ICON, read with xprop) is
the hicolor icon's 64 x 64 picture, pixel for pixel; and on each way of presenting (through the
window surface, as Xvfb's llvmpipe and SDL's own software renderer get by themselves, and through
a texture, as a hardware renderer would) the window holds the sim's frame of the same screen
scaled by 3, every pixel the frame's own colour at its 5-6-5 precision.

usage: present_test.py BONKO BONKO_SIM ICON_PNG [--software-renderer]
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from game_window_test import SCALE, START, sim_shots  # noqa: E402
from xsession import TestFailure, wait_for  # noqa: E402

# The ways of presenting: the environment that leads to each, and what the game says it took.
# With --software-renderer (the sanitizer builds) GL is never loaded: SDL's own renderer only.
PATHS = [
    ("Xvfb's OpenGL (llvmpipe)", {"BONKO_PRESENT": "auto"}, "window surface"),
    ("SDL's software renderer", {"BONKO_PRESENT": "auto", "SDL_RENDER_DRIVER": "software"}, "window surface"),
    ("the texture, made to", {"BONKO_PRESENT": "texture"}, "texture"),
]
SOFTWARE_ONLY = {"SDL_RENDER_DRIVER": "software"}


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def icon_of(env, window):
    """(width, height, ARGB words) of the window's first _NET_WM_ICON."""
    out = xsession.run(["xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+",
                        "_NET_WM_ICON"], env).stdout
    check("=" in out and "not found" not in out, f"the window has no _NET_WM_ICON: {out.strip()[:200]}")
    words = [int(w) for w in out.split("=", 1)[1].replace(",", " ").split()]
    width, height = words[0], words[1]
    return width, height, words[2:2 + width * height]


def png_argb(path):
    """The PNG's pixels as ARGB words, through ImageMagick."""
    done = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, timeout=30, check=True)
    rgba = done.stdout
    return [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2] for i in range(0, len(rgba), 4)]


def differences(shot, expected):
    """Window pixels whose colour, cut to 5-6-5, is not the frame's at that place (the screen at
    SCALE from the window's corner); the first few, and how many."""
    width, height, rows = expected
    check((shot.width, shot.height) == (width * SCALE, height * SCALE),
          f"the window is {shot.width} x {shot.height}")
    bad, first = 0, []
    for y in range(shot.height):
        row = rows[y // SCALE]
        for x in range(shot.width):
            got, want = shot.at(x, y), row[x // SCALE]
            if (got[0] >> 3, got[1] >> 2, got[2] >> 3) != (want[0] >> 3, want[1] >> 2, want[2] >> 3):
                bad += 1
                if len(first) < 3:
                    first.append(((x, y), got, want))
    return bad, first


def main(game, sim, icon_png, software_only):
    game_dir = os.path.dirname(os.path.abspath(game))
    with tempfile.TemporaryDirectory() as scratch, xsession.Xvfb() as x:
        _, day = sim_shots(sim, game_dir, scratch)
        paths = [p for p in PATHS if not software_only or "SDL_RENDER_DRIVER" in p[1] or p[2] == "texture"]
        for name, extra, expected_path in paths:
            data = tempfile.mkdtemp(dir=scratch)
            env = x.env(XDG_DATA_HOME=data, SDL_AUDIODRIVER="dummy",
                        **{**(SOFTWARE_ONLY if software_only else {}), **extra})
            err = os.path.join(scratch, "game.err")
            process = subprocess.Popen([game], env=env, stdout=subprocess.DEVNULL, stderr=open(err, "w"),
                                       stdin=subprocess.DEVNULL)
            try:
                window = xsession.find_window(env)
                said = wait_for("the way of presenting on stderr",
                                lambda: [l for l in open(err).read().splitlines() if "presenting" in l])
                check(expected_path in said[0], f"{name}: {said[0]!r}, not through the {expected_path}")

                if name == paths[0][0]:
                    width, height, icon = icon_of(env, window)
                    check((width, height) == (64, 64), f"the icon is {width} x {height}")
                    want = png_argb(icon_png)
                    check(icon == want, f"the icon differs from {icon_png} in "
                          f"{sum(a != b for a, b in zip(icon, want))} pixels")

                # The day screen holds still: reached from the menu, where the loading and the
                # menu were presented before it, so that it is drawn over an older picture.
                time.sleep(1.0)
                xsession.click(env, window, START[0] * SCALE + 1, START[1] * SCALE + 1)

                def matches():
                    bad, first = differences(xsession.Picture(env, window), day)
                    matches.last = (bad, first)
                    return bad == 0
                try:
                    wait_for("the day screen", matches, timeout=20, interval=0.5)
                except TestFailure:
                    bad, first = matches.last
                    raise TestFailure(f"{name}: {bad} window pixels differ from the frame, first {first}")
                xsession.key(env, window, "ctrl+q")
                check(xsession.end(process, 30) == 0, f"{name}: Ctrl+Q did not end the game with 0")
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
            print(f"present_test: {name}: the window is the frame scaled, through the {expected_path}")
    print("present_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2], sys.argv[3], "--software-renderer" in sys.argv[4:])
    except TestFailure as failure:
        print(f"present_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
