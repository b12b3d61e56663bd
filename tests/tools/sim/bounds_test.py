"""bonko-sim's own bounds: every number a script or the command line gives is range-checked with a
clear error (exit status 2), every read is bounded (a file of zeros, a directory), a display the
simulator cannot hold ends the start with exit status 1, a shot onto the script being run is
refused, print writes valid JSON whatever it is asked, and a paint of any length costs the same
memory. Nothing here may hang: each run has a time limit.

usage: bounds_test.py BONKO_SIM GAMEDIR
"""
import os
import subprocess
import sys
import tempfile

MENU = "start-tick 1000\nuntil MainMenu\n"

# (what, arguments before the script, the script's text or None for the argument as it stands,
#  exit status, a piece of stderr)
CASES = [
    ("a frame past the clock's span", [], MENU + "frame 4000000000\n", 2,
     "4000000000 is out of range (0 to 2147483647); usage: frame MS"),
    ("a run's step past it", [], MENU + "run 1 4294967296\n", 2, "4294967296 is out of range (1 to 2147483647)"),
    ("a run's length past it", [], MENU + "run 4294967297 1000\n", 2, "4294967297 is out of range"),
    ("an until's step past it", [], MENU + "until Round 60000 4294967296\n", 2, "4294967296 is out of range"),
    ("an await's limit past it", [], MENU + "await boss 99999999999999999999\n", 2, "is out of range"),
    ("an autoplay's check interval", [], MENU + "autoplay 100 20 check-redraw-every 0\n", 2,
     "0 is out of range (1 to 1000000)"),
    ("a coordinate", [], MENU + "tap 40000 5\n", 2, "40000 is out of range (-32768 to 32767); usage: tap X Y"),
    ("a stick past its travel", [], MENU + "pad stick 1.5 0\n", 2, "usage: pad a|b|x|y|back|start"),
    ("a stick position that is no number", [], MENU + "pad stick nan 0\n", 2, "usage: pad"),
    ("a pad button there is not", [], MENU + "pad z down\n", 2, "usage: pad"),
    ("a key name there is not", [], MENU + "key kp0 down\n", 2, "unknown key 'kp0'"),
    ("a start tick past 32 bits", [], "start-tick 99999999999\nprint tick\n", 2,
     "99999999999 is out of range (0 to 4294967295); usage: start-tick N"),
    ("a start tick after the first line", [], MENU + "start-tick 5\n", 2, ":3: start-tick belongs on the first line"),
    ("--start-tick past 32 bits", ["--start-tick", "99999999999"], MENU, 2,
     "--start-tick takes a tick count from 0 to 4294967295"),
    ("an unknown option", ["--frob"], MENU, 2, "bonko-sim: unknown option '--frob'"),
    ("a display too large to hold", ["--display", "100000,100000,2,200000,16,0x80"], MENU, 1,
     "more than 256"),
    ("a file of zeros as the script", [], "/dev/zero", 2, "/dev/zero:1: a line longer than 65536 bytes"),
    ("a directory as the script", [], "/", 2, "/ is a directory, not a script"),
    ("a key code with a sign", [], MENU + "key -0 down\n", 2, ":3: unknown key '-0'"),
    ("a key code with a plus", [], MENU + "key +5 down\n", 2, ":3: unknown key '+5'"),
    ("a key code past 16 bits", [], MENU + "key 65536 down\n", 2, ":3: unknown key '65536'"),
]


def run(sim, game_dir, args, script, stdin=None, timeout=20):
    """(exit status, stderr, stdout) of one bonko-sim run; status None when it did not end."""
    process = subprocess.Popen([sim, "--install-dir", game_dir] + args + ([script] if script else []),
                               stdin=stdin or subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        return None, f"still running after {timeout} s", ""
    return process.returncode, err.decode(errors="replace"), out.decode(errors="replace")


def peak_kb(sim, game_dir, script):
    """The peak resident memory of one run, measured on the child alone."""
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.execv(sim, [sim, "--install-dir", game_dir, script])
    _, status, usage = os.wait4(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0, f"{script}: exit {status}"
    return usage.ru_maxrss


def main(sim, game_dir):
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for what, args, text, status, said in CASES:
            script = text
            if "\n" in text:
                script = os.path.join(scratch, "case.sim")
                with open(script, "w") as out:
                    out.write(text)
            got, err, _ = run(sim, game_dir, args, script)
            if got != status or said not in err:
                failures.append(f"{what}: exit {got} (wanted {status}), stderr {err.strip()!r}")

        # Standard input is bounded the same way.
        with open("/dev/zero", "rb") as zeros:
            got, err, _ = run(sim, game_dir, [], None, stdin=zeros)
        if got != 2 or "stdin:1: a line longer than" not in err:
            failures.append(f"zeros on stdin: exit {got}, stderr {err.strip()!r}")

        # A shot onto the script being run is refused, and the script is left whole: by its own
        # name, through a link to it, and as standard input.
        script = os.path.join(scratch, "self.sim")
        os.symlink(script, os.path.join(scratch, "link.sim"))
        for target, stdin in ((script, None), (os.path.join(scratch, "link.sim"), None), (script, script)):
            text = MENU + f"shot {target}\nprint tick\n"
            with open(script, "w") as out:
                out.write(text)
            if stdin:
                with open(stdin, "rb") as handle:
                    got, err, out = run(sim, game_dir, [], None, stdin=handle)
            else:
                got, err, out = run(sim, game_dir, [], script)
            with open(script) as handle:
                left = handle.read()
            if got != 2 or f"shot {target} would overwrite the script being run" not in err or left != text:
                failures.append(f"a shot onto the script ({target}, stdin {bool(stdin)}): exit {got}, "
                                f"stderr {err.strip()!r}, script now {left[:60]!r}")

        # print writes one valid JSON object, each field once, whatever the bytes of its names.
        script = os.path.join(scratch, "print.sim")
        with open(script, "wb") as out:
            out.write(MENU.encode() + b"print tick state tick caf\xc3\xa9 \xff\xfeok\n")
        got, err, out = run(sim, game_dir, [], script)
        try:
            import json
            printed = json.loads(out.strip())
            keys = list(printed)
        except ValueError as error:
            printed, keys = None, f"not JSON ({error}): {out!r}"
        if got != 0 or keys != ["tick", "state", "caf\u00e9", "\ufffd\ufffdok"]:
            failures.append(f"print of odd names: exit {got}, keys {keys!r}, stderr {err.strip()!r}")

        # A paint a hundred times longer costs the same memory (it took 5 GB for ten million ms).
        peaks = []
        for ms in (100000, 10000000):
            script = os.path.join(scratch, f"frame{ms}.sim")
            with open(script, "w") as out:
                out.write(MENU + f"frame {ms}\nprint tick\n")
            peaks.append(peak_kb(sim, game_dir, script))
        if peaks[1] > peaks[0] + 8 * 1024:
            failures.append(f"frame 10000000 peaked at {peaks[1]} kB against {peaks[0]} kB for frame 100000")
    for failure in failures:
        print(f"bounds_test: FAILED: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"bounds_test: passed ({len(CASES) + 4} refusals, one print; peaks {peaks[0]} and {peaks[1]} kB)")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
