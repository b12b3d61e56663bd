#!/usr/bin/env python3
"""The layer check against crossings planted in a scratch copy of the tree: the copy as it is
passes, and each planted include fails it, named by file and line."""
import os
import shutil
import subprocess
import sys
import tempfile

root = os.path.abspath(sys.argv[1])
check = os.path.join(root, "scripts", "check-layers.py")

# (file, the line planted at its top, what the check must say of it)
PLANTS = [
    ("graphics/surface.cpp", '#include "audio/ogg.h"', 'graphics includes "audio/ogg.h" (audio)'),
    ("audio/ogg.cpp", '#include "graphics/surface.h"', 'audio includes "graphics/surface.h" (graphics)'),
    ("shell/paths.cpp", '#include "game/game.h"', 'shell includes "game/game.h" (game)'),
    ("game/game.cpp", '#include "platform/sdl/sdl.h"', 'game includes "platform/sdl/sdl.h" (sdl)'),
    ("game/game.cpp", '#include "tests/support/scratch.h"', 'game includes "tests/support/scratch.h" (tool)'),
    ("platform/clock.h", '#include "shell/entry.h"', 'seam includes "shell/entry.h" (shell)'),
    ("platform/posix/files.cpp", '#include "platform/headless/headless.h"',
     'posix includes "platform/headless/headless.h" (headless)'),
    ("shell/entry.cpp", "#include <SDL.h>", "shell includes SDL (<SDL.h>)"),
    ("graphics/bmp.cpp", "#include <emscripten.h>", "graphics includes emscripten (<emscripten.h>)"),
    ("game/game.cpp", '#include "bench/typical_round.h"', 'game includes "bench/typical_round.h"'),
    ("web/main.cpp", '#include "platform/sdl/sdl.h"', 'browser entry includes "platform/sdl/sdl.h" (sdl)'),
]


def copy_tree(to):
    names = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True).stdout
    for name in (n.decode() for n in names.split(b"\0") if n):
        if name.endswith((".c", ".cc", ".cpp", ".h", ".hpp", ".inc", ".cmake", "CMakeLists.txt")):
            os.makedirs(os.path.join(to, os.path.dirname(name)), exist_ok=True)
            shutil.copy(os.path.join(root, name), os.path.join(to, name))


def run(tree):
    done = subprocess.run([sys.executable, check, "--root", tree], capture_output=True, text=True)
    return done.returncode, done.stdout


failures = []
with tempfile.TemporaryDirectory() as scratch:
    clean = os.path.join(scratch, "clean")
    copy_tree(clean)
    code, said = run(clean)
    if code != 0:
        failures.append(f"the tree as it is fails the check: {said}")
    for name, line, expected in PLANTS:
        tree = os.path.join(scratch, "planted")
        shutil.rmtree(tree, ignore_errors=True)
        shutil.copytree(clean, tree)
        path = os.path.join(tree, name)
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(line + "\n" + text)
        code, said = run(tree)
        if code != 1 or f"{name}:1: {expected}" not in said:
            failures.append(f"{line} planted in {name}: exit {code}, said {said!r}")

    # The browser entry may play the typical round only while its folder links the target.
    tree = os.path.join(scratch, "untargeted")
    shutil.copytree(clean, tree)
    with open(os.path.join(tree, "web/main.cpp"), "a", encoding="utf-8") as handle:
        handle.write('#include "bench/typical_round.h"\n')
    for top, _, files in os.walk(os.path.join(tree, "web")):
        for f in files:
            if f == "CMakeLists.txt" or f.endswith(".cmake"):
                p = os.path.join(top, f)
                with open(p, encoding="utf-8") as handle:
                    text = handle.read().replace("bonko_bench_round", "bonko_game")
                with open(p, "w", encoding="utf-8") as handle:
                    handle.write(text)
    code, said = run(tree)
    if code != 1 or "without linking bonko_bench_round" not in said:
        failures.append(f"the round included without its target: exit {code}, said {said!r}")

for failure in failures:
    print("FAIL:", failure)
print(f"check_layers_test: {len(PLANTS) + 2 - len(failures)} of {len(PLANTS) + 2} cases as expected")
sys.exit(1 if failures else 0)
