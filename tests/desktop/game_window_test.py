"""The game in a real window under Xvfb: it opens at its scale and shows the main menu as
bonko-sim draws it; a click on Start shows the day screen, a click on the office starts the day;
taps on the slots play; the disk audio driver hears voices and music; Ctrl+Q ends it with the
settings written; the play recorded with --record (its header and checks) replays in bonko-sim,
every check holding, to the state the game dumped at its end.

usage: game_window_test.py BONKO BONKO_SIM [--software-renderer]
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import TestFailure, wait_for  # noqa: E402

SCALE = 3  # the opening scale on Xvfb's 1280 x 1024
START = (22 + 48 // 2, 226 + 14 // 2)  # the menu's Start button (game/layout.h)
OFFICE = (120, 200)
SLOTS = [(28, 56), (96, 56), (160, 56), (24, 106), (96, 106), (168, 106), (20, 170), (96, 170), (172, 170)]
# Fields of the dump that a replay cannot match by nature: the clock's reading, and what the sim
# counts since its previous print.
UNMATCHABLE = {"tick", "presented", "sounds", "messages"}


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def sim_shots(sim, game_dir, scratch):
    """The menu and the day screen as bonko-sim draws them, as 240 x 320 BMPs."""
    script = os.path.join(scratch, "shots.sim")
    menu, day = os.path.join(scratch, "menu.bmp"), os.path.join(scratch, "day.bmp")
    with open(script, "w") as out:
        out.write(f"until MainMenu 20000\nrun 200\nshot {menu}\n"
                  f"tap {START[0]} {START[1]}\nuntil DayIntro 2000\nrun 200\nshot {day}\n")
    data = os.path.join(scratch, "sim-data")
    os.makedirs(data, exist_ok=True)
    subprocess.run([sim, "--install-dir", game_dir, "--data-dir", data, script], check=True,
                   capture_output=True, timeout=120)
    return read_bmp(menu), read_bmp(day)


def read_bmp(path):
    """(width, height, rows of (r, g, b)) of a 24-bit BMP."""
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    check(bits == 24, f"{path}: {bits} bits per pixel")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = y if height < 0 else abs(height) - 1 - y
        at = offset + row * stride
        rows.append([(data[at + 3 * x + 2], data[at + 3 * x + 1], data[at + 3 * x]) for x in range(width)])
    return width, abs(height), rows


def likeness(shot, expected):
    """The share of screen pixels whose colour in the window (sampled at the centre of each scaled
    pixel) is within a step of the expected picture's."""
    width, height, rows = expected
    same = 0
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            got = shot.at(x * SCALE + 1, y * SCALE + 1)
            same += all(abs(a - b) <= 12 for a, b in zip(got, rows[y][x]))
    return same / ((width // 2) * (height // 2))


def looks_like(env, window, expected, share):
    shot = xsession.Picture(env, window)
    return shot if likeness(shot, expected) >= share else None


def loudest(raw_path, skip_bytes):
    data = open(raw_path, "rb").read()[skip_bytes:]
    samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
    return max((abs(s) for s in samples), default=0)


def replays_to(sim, game_dir, record, state):
    """The recording, played by bonko-sim with --strict (every check the window wrote holds in
    the simulator), reaches the state the game dumped."""
    done = subprocess.run([sim, "--strict", "--install-dir", game_dir, record],
                          capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"the replay of {record} failed: {done.stderr.strip()}")
    replayed = json.loads(done.stdout.strip().splitlines()[-1])
    differ = {k: (v, replayed.get(k)) for k, v in state.items()
              if k not in UNMATCHABLE and replayed.get(k) != v}
    check(not differ, f"the replay of {record} differs from the play: {differ}")


def main(game, sim, renderer):
    game_dir = os.path.dirname(os.path.abspath(game))
    with tempfile.TemporaryDirectory() as scratch, xsession.Xvfb() as x:
        menu, day = sim_shots(sim, game_dir, scratch)
        data = os.path.join(scratch, "data")
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(data)
        os.makedirs(runtime, mode=0o700)
        audio = os.path.join(scratch, "audio.raw")
        record = os.path.join(scratch, "play.sim")
        dump = os.path.join(scratch, "state.json")
        env = x.env(XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime, SDL_AUDIODRIVER="disk",
                    SDL_DISKAUDIOFILE=audio, **renderer)
        log = open(os.path.join(scratch, "game.err"), "w")
        process = subprocess.Popen([game, "--record", record, "--dump-state", dump], env=env,
                                   stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        window = xsession.find_window(env)
        check(xsession.geometry(env, window) == (240 * SCALE, 320 * SCALE), "not at the opening scale")
        # The menu's speech bubbles come and go; the rest must be the sim's picture.
        shot = wait_for("the main menu", lambda: looks_like(env, window, menu, 0.9), timeout=60)
        check(likeness(shot, day) < 0.5, "the comparison cannot tell the menu from the day screen")
        xsession.click(env, window, START[0] * SCALE + 1, START[1] * SCALE + 1)
        wait_for("the day screen", lambda: looks_like(env, window, day, 0.97), timeout=20)

        # The day, with taps on every slot for a while; then the end through Ctrl+Q.
        xsession.click(env, window, OFFICE[0] * SCALE + 1, OFFICE[1] * SCALE + 1)
        time.sleep(1.0)
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline:
            for sx, sy in SLOTS:
                xsession.click(env, window, (sx + 35) * SCALE, (sy + 45) * SCALE)
        audio_bytes_at_end = os.path.getsize(audio)
        xsession.key(env, window, "ctrl+q")
        check(xsession.end(process, 30) == 0, "Ctrl+Q did not end the game with 0")
        log.close()
        check(audio_bytes_at_end > 0, "the disk audio driver wrote nothing")
        check(loudest(audio, 0) > 1000, "the audio written is silent")

        state = json.load(open(dump))
        check(state["state"] == "Round", f"the game ended in {state['state']}, not in the day")
        stored = xsession.settings_high_score(data)
        check(stored == state["highScore"], f"settings hold {stored}, the game had {state['highScore']}")

        # The recording holds its own print after its last frame; played by the sim, it reaches
        # that state.
        lines = open(record).read().splitlines()
        # After the comment, the header: the build, the three game files, then the start tick.
        check(lines[1].startswith("version "), "the recording does not begin with its header")
        check([line.split()[1] for line in lines[2:5] if line.startswith("game-file ")] ==
              ["Art.dat", "Sounds.dat", "Music/Jazz.ogg"], "the header does not name the game files")
        check(lines[5].startswith("start-tick "), "the header is not followed by the start tick")
        check(any(line.startswith("check ") for line in lines), "the recording holds no check")
        last_frame = max(i for i, line in enumerate(lines) if line.startswith("frame "))
        after = [line for line in lines[last_frame + 1:] if not line.startswith("check ")]
        check(after[:1] == ["print"], "no print after the last frame")
        check(lines.count("print") == 1, "more than one print in the recording")
        check(any(line.startswith("pen down") for line in lines), "no taps were recorded")
        replays_to(sim, game_dir, record, state)
    print("game_window_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2], xsession.renderer_env(sys.argv[3:]))
    except TestFailure as failure:
        print(f"game_window_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
