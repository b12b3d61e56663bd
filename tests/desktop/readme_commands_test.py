"""The README's commands for a player, in the README's order, in a fresh copy of the source tree
(the tracked files as they are in the working tree, nothing built): `bash scripts/run.sh` with
`--record` builds and starts the game (under Xvfb; it reaches the main menu and Ctrl+Q ends it),
then the recording replays with `build/tools/bonko-sim --install-dir build/game FILE`, then
`cmake --install build --prefix PREFIX` installs it and `cd build && cpack -G DEB` packages it,
neither building anything the install and the package do not hold (no test, no benchmark).

usage: readme_commands_test.py SOURCE_DIR SCRATCH_DIR VERSION [--software-renderer]
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from game_window_test import check  # noqa: E402
from to_menu import play_to_menu  # noqa: E402
from xsession import TestFailure  # noqa: E402


def fresh_copy(source, tree):
    """The files git tracks (or would: new ones not ignored), as they stand, without build trees."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, check=True).stdout.split(b"\0")
    for name in (n.decode() for n in listed if n):
        src = os.path.join(source, name)
        if not os.path.lexists(src):
            continue  # deleted in the working tree
        dst = os.path.join(tree, name)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst, follow_symlinks=False)


def command(args, cwd, env, timeout):
    done = subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)
    check(done.returncode == 0, f"`{' '.join(args)}` failed ({done.returncode}): "
                                f"{(done.stdout + done.stderr)[-3000:]}")
    return done.stdout


# Built by the whole tree's build, never by run.sh's target or by the install: one of each kind.
NOT_BUILT = ["build/tests/audio/audio_tests", "build/bench/frame_bench"]


def main(source, scratch, version, renderer):
    shutil.rmtree(scratch, ignore_errors=True)
    tree = os.path.join(scratch, "tree")
    fresh_copy(source, tree)
    check(not os.path.exists(os.path.join(tree, "build")), "the copy holds a build tree")
    # The player's data directory stays in the scratch directory for every command.
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CONFIG_HOME=os.path.join(scratch, "config"))
    env.setdefault("JOBS", "4")

    record = os.path.join(scratch, "play.sim")
    play_to_menu(["bash", "scripts/run.sh", "--record", record], os.path.join(tree, "build/tools/bonko-sim"),
                 os.path.join(tree, "build/game"), scratch, renderer, cwd=tree, start_timeout=1800,
                 extra_env={"JOBS": env["JOBS"]})
    check(os.path.getsize(record) > 0, "run.sh --record wrote nothing")

    command(["build/tools/bonko-sim", "--install-dir", "build/game", record], tree, env, 300)

    prefix = os.path.join(scratch, "prefix")
    command(["cmake", "--install", "build", "--prefix", prefix], tree, env, 300)
    game = os.path.join(prefix, "bin", "bonko")
    check(os.path.isfile(os.path.realpath(game)), "the install put no game behind PREFIX/bin/bonko")

    command(["cpack", "-G", "DEB"], os.path.join(tree, "build"), env, 600)
    deb = f"bonko_{version}_amd64.deb"
    check(os.path.isfile(os.path.join(tree, "build", deb)), f"cpack made no {deb}")
    built = [name for name in NOT_BUILT if os.path.exists(os.path.join(tree, name))]
    check(not built, f"the commands built what the package does not hold: {built}")
    shutil.rmtree(scratch)
    print("readme_commands_test: passed")


if __name__ == "__main__":
    try:
        main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3],
             xsession.renderer_env(sys.argv[4:]))
    except TestFailure as failure:
        print(f"readme_commands_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
