"""The long play (long_play.sim: weeks into overtime, every kind of input) recorded by bonko-sim
through the game's own recorder, then replayed with --strict, with threads and without (the players'
mode in a browser): every check line holds and the replay ends in the recorded run's state. The recordings the desktop window and the browser page make are
held to the same checks by desktop.game_window and web.cross_build.

With WASM_SIM (bonko-sim built by emscripten for WebAssembly, run by Node.js) the recording is also
replayed there, in the browser's thread-less mode: every check holds and it prints what the native
simulator prints, byte for byte.

usage: cross_build_test.py BONKO_SIM GAMEDIR LONG_PLAY [WASM_SIM.js]
"""
import json
import os
import subprocess
import sys
import tempfile


def main(sim, game_dir, long_play, wasm_sim=None):
    with tempfile.TemporaryDirectory() as scratch:
        recording = os.path.join(scratch, "long.rec")
        made = subprocess.run([sim, "--install-dir", game_dir, "--record", recording, long_play],
                              capture_output=True, text=True, timeout=600)
        assert made.returncode == 0 and not made.stderr, made.stderr
        played = json.loads(made.stdout.splitlines()[-1])
        assert played["overtime"] is True, f"the long play did not reach overtime: {played}"
        lines = open(recording).read().splitlines()
        for kind in ("pen down ", "alt down ", "key ", "pad a down", "pad stick ", "focus lose", "focus gain"):
            assert any(line.startswith(kind) for line in lines), f"no '{kind}' line in the recording"
        checks = sum(line.startswith("check ") for line in lines)
        assert checks >= 150, f"only {checks} checks"
        # The recording's own print is the last state; the replay's prints it too.
        # Also with the players in the mode of a machine without threads, as in a browser.
        for mode in ([], ["--no-threads"]):
            replay = subprocess.run([sim, "--strict", *mode, "--install-dir", game_dir, recording],
                                    capture_output=True, text=True, timeout=600)
            assert replay.returncode == 0 and not replay.stderr, f"{mode}: {replay.stderr}"
            replayed = json.loads(replay.stdout.splitlines()[-1])
            for field, value in played.items():
                assert replayed[field] == value, f"{mode} {field}: played {value}, replayed {replayed[field]}"
        if wasm_sim:
            native = subprocess.run([sim, "--strict", "--no-threads", "--install-dir", game_dir, recording],
                                    capture_output=True, text=True, timeout=600)
            wasm = subprocess.run(["/usr/bin/node", wasm_sim, "--strict", "--no-threads", "--install-dir", game_dir,
                                   recording], capture_output=True, text=True, timeout=600)
            assert wasm.returncode == 0 and not wasm.stderr, f"WebAssembly: {wasm.returncode} {wasm.stderr}"
            assert wasm.stdout == native.stdout, "the WebAssembly replay prints otherwise than the native one"
    print(f"cross_build_test: {checks} checks held over {len(lines)} lines" + (" (also in WebAssembly)" if wasm_sim else ""))


if __name__ == "__main__":
    try:
        main(*sys.argv[1:5])
    except AssertionError as failure:
        print(f"cross_build_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
