"""Starts a game (however it was installed) under a private Xvfb, waits for its window to show the
main menu as bonko-sim draws it, ends it with Ctrl+Q and holds it to having ended there: exit 0,
the state it dumped in MainMenu. Shared by the tests of the installed, packaged and README-built
games.
"""
import json
import os
import subprocess

import xsession
from game_window_test import check, looks_like, sim_shots
from xsession import TestFailure, wait_for


def play_to_menu(command, sim, game_dir, scratch, renderer=None, cwd=None, start_timeout=60,
                 extra_env=None):
    """Runs `command` (a list; --dump-state is added) and returns the state it dumped.

    `game_dir` is where bonko-sim finds the same files, for the menu's picture; `start_timeout` is
    how long the window may take to appear (a command that builds first needs more, and the sim
    and the game directory need to be there only once the window is)."""
    data = os.path.join(scratch, "data")
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(data, exist_ok=True)
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    dump = os.path.join(scratch, "state.json")
    log_path = os.path.join(scratch, "game.log")
    with xsession.Xvfb() as x, open(log_path, "w") as log:
        env = x.env(XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime, SDL_AUDIODRIVER="disk",
                    SDL_DISKAUDIOFILE=os.path.join(scratch, "audio.raw"), **(renderer or {}),
                    **(extra_env or {}))
        process = subprocess.Popen(command + ["--dump-state", dump], env=env, cwd=cwd, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            def window():
                if process.poll() is not None:
                    raise TestFailure(f"{command[0]} ended ({process.returncode}) before its window "
                                      f"opened: {tail(log_path)}")
                return (xsession.windows_named(env, "BONKO") or [None])[0]
            win = wait_for("the game's window", window, timeout=start_timeout, interval=0.5)
            menu, _ = sim_shots(sim, game_dir, scratch)
            wait_for("the main menu", lambda: looks_like(env, win, menu, 0.9), timeout=60)
            xsession.key(env, win, "ctrl+q")
            status = xsession.end(process, 30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    check(status == 0, f"{command[0]} ended with {status} after Ctrl+Q: {tail(log_path)}")
    state = json.load(open(dump))
    check(state["state"] == "MainMenu", f"the game ended in {state['state']}, not in the main menu")
    return state


def tail(path, lines=15):
    with open(path, errors="replace") as f:
        return " | ".join(f.read().splitlines()[-lines:])
