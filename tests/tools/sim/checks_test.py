"""Recordings that check themselves: bonko-sim --record writes the header (version, logic, the three
game files' SHA-256) and a check line every two seconds of play; the replay holds every check; a
tap moved is reported at the first check after it, other game files as such (a warning, or exit
status 3 with --strict); a recording without header or checks replays as before.

usage: checks_test.py BONKO_SIM GAMEDIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Two days with every kind of input the play script records: taps, keys, focus.
PLAY = """until MainMenu
tap 120 234
autoplay 12000 17
key a down
key a up
focus lose
run 400
focus gain
autoplay 12000 20
print
"""
# A round left with its back button while the music plays, and the menu's timer running after it.
DRAIN = """until MainMenu
tap 40 230
until DayIntro
tap 120 200
until Round
run 1000
tap 232 11
run 3000
print
"""
NEUTRAL = (150, 310)  # no slot and no button: a tap there changes nothing


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def sim(binary, game_dir, *args, timeout=120):
    done = subprocess.run([binary, "--install-dir", game_dir, *args], capture_output=True, text=True,
                          timeout=timeout)
    return done.returncode, done.stdout, done.stderr


def last_state(stdout):
    state = json.loads(stdout.strip().splitlines()[-1])
    for unmatchable in ("sounds", "messages"):
        state.pop(unmatchable, None)
    return state


def write(path, lines):
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return path


def main(binary, game_dir):
    with tempfile.TemporaryDirectory() as scratch:
        script = write(os.path.join(scratch, "play.sim"), PLAY.splitlines())
        recording = os.path.join(scratch, "recording.sim")
        code, out, err = sim(binary, game_dir, "--record", recording, script)
        check(code == 0 and not err, f"the recorded run failed ({code}): {err}")
        played = last_state(out)
        lines = open(recording).read().splitlines()

        # The header, then the start tick; a check every two seconds of the frames' time.
        check(re.fullmatch(r"version \S+ [0-9a-f]{16}", lines[1]), f"no version line: {lines[1]}")
        for line, name in zip(lines[2:5], ["Art.dat", "Sounds.dat", "Music/Jazz.ogg"]):
            check(re.fullmatch(rf"game-file {re.escape(name)} [0-9a-f]{{64}}", line), f"not {name}'s hash: {line}")
        art = subprocess.run(["sha256sum", os.path.join(game_dir, "Art.dat")], capture_output=True, text=True)
        check(lines[2].split()[2] == art.stdout.split()[0], "Art.dat's hash is not sha256sum's")
        check(lines[5].startswith("start-tick "), "the header is not followed by the start tick")
        frames, since, checks = 0, 0, []
        for i, line in enumerate(lines):
            if line.startswith("frame "):
                frames += 1
                since += int(line.split()[1])
            elif line.startswith("check "):
                number = int(line.split()[1])
                check(number == frames, f"check {number} written after {frames} frames")
                check(2000 <= since < 2100, f"a check after {since} ms of frames")
                since = 0
                checks.append(i)
        check(len(checks) >= 10, f"only {len(checks)} checks in about 25 s of play")

        # The replay holds every check and ends in the recorded run's state.
        code, out, err = sim(binary, game_dir, "--strict", recording)
        check(code == 0 and not err, f"the strict replay failed ({code}): {err}")
        check(last_state(out) == played, "the replay ends elsewhere than the recorded run")

        # Without its header and checks (a recording of before) it replays the same, silently.
        old = write(os.path.join(scratch, "old.sim"),
                    [l for l in lines if not re.match(r"(version|game-file|check) ", l)])
        code, out, err = sim(binary, game_dir, "--strict", old)
        check(code == 0 and not err and last_state(out) == played, f"the old recording replays otherwise: {err}")

        # A tap moved where it hits nothing: reported at the first check after it. A tap on a
        # screen's button may change nothing the state shows; a tap on a character always does.
        taps = [i for i in range(checks[3], len(lines)) if lines[i].startswith("pen down ")]
        for moved_at in taps[:6]:
            moved = list(lines)
            x, y = lines[moved_at].split()[2:4]
            up = moved.index(f"pen up {x} {y}", moved_at)
            moved[moved_at] = "pen down %d %d" % NEUTRAL
            moved[up] = "pen up %d %d" % NEUTRAL
            path = write(os.path.join(scratch, "moved.sim"), moved)
            code, out, err = sim(binary, game_dir, path)
            if err:
                break
        check(err, "no moved tap made a replay part from its recording")
        first_after = next(i for i in checks if i > moved_at)
        frame = lines[first_after].split()[1]
        held = lines[max(i for i in checks if i < moved_at)].split()[1]
        check(code == 0, f"a warning ended the replay with {code}")
        check(f"moved.sim:{first_after + 1}: warning: the play went apart by frame {frame} " in err,
              f"not reported at the check of frame {frame}: {err}")
        check(f"the last check that held was at frame {held}" in err, f"the last check that held is not {held}: {err}")
        check(re.search(r"\d+ of \d+ checks did not hold", err), f"no account of the checks: {err}")
        check(err.count("went apart") == 1, f"more than the first parting reported: {err}")
        code, out, err = sim(binary, game_dir, "--strict", path)
        check(code == 3 and f"moved.sim:{first_after + 1}: the play went apart by frame {frame} " in err,
              f"--strict did not end at the first check that failed with 3 ({code}): {err}")

        # A frame after the round's music stopped: the stop waits for the output to drain, which a
        # player's audio device may do sooner than the virtual one. The recorded frame is then
        # shorter than the simulated wait, and the replay still hands the game exactly its length
        # (the menu's timer counts it), as the play's frame pump measured it.
        script = write(os.path.join(scratch, "drain.sim"), DRAIN.splitlines())
        drained = os.path.join(scratch, "drained.sim")
        code, out, err = sim(binary, game_dir, "--record", drained, script)
        check(code == 0 and not err, f"the recorded run failed ({code}): {err}")
        played = last_state(out)
        lines = open(drained).read().splitlines()
        back = lines.index("pen down 232 11")
        frames = [i for i in range(back, len(lines)) if lines[i].startswith("frame ")]
        waited = int(lines[frames[1]].split()[1])
        check(waited >= 1000, f"the frame after the music's stop took only {waited} ms in the simulation")
        shorter = lines[:back] + [l for l in lines[back:] if not l.startswith("check ")]
        shorter[shorter.index(lines[frames[1]], back)] = f"frame {waited - 500}"
        code, out, err = sim(binary, game_dir, "--strict", write(os.path.join(scratch, "shorter.sim"), shorter))
        check(code == 0 and not err, f"the shortened recording failed ({code}): {err}")
        check(last_state(out)["stateTimer"] == played["stateTimer"] - 500,
              f"the menu counted {last_state(out)['stateTimer']} ms, not {played['stateTimer'] - 500}")

        # Another Art.dat (one byte more at its end, still an archive the game reads).
        other = os.path.join(scratch, "other-game")
        shutil.copytree(game_dir, other, symlinks=True)
        with open(os.path.join(other, "Art.dat"), "ab") as art_file:
            art_file.write(b"\0")
        code, out, err = sim(binary, other, recording)
        check(code == 0 and "warning: the play was made with other game files: Art.dat had SHA-256 " in err,
              f"the other Art.dat is not reported ({code}): {err}")
        check("Sounds.dat" not in err, f"Sounds.dat reported though it is the same: {err}")
        code, out, err = sim(binary, other, "--strict", recording)
        check(code == 3 and "other game files: Art.dat" in err, f"--strict did not end with 3 ({code}): {err}")

        # Damaged header and check lines are script errors (exit status 2), not passes.
        for bad in ["check 12 nothex0000000000", "check -1 0123456789abcdef", "game-file Art.dat 1234",
                    "version 1.0"]:
            code, out, err = sim(binary, game_dir, write(os.path.join(scratch, "bad.sim"),
                                                          ["until MainMenu", bad]))
            check(code == 2 and "usage:" in err, f"'{bad}' was taken ({code}): {err}")
    print("checks_test: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except TestFailure as failure:
        print(f"checks_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
