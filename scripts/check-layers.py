#!/usr/bin/env python3
"""The layer check: holds every #include of the tree's C and C++ files to HACKING's table of who may
include whom, and the machine's own libraries to the one folder each belongs to.

    python3 scripts/check-layers.py [--root DIR]

Prints each crossing as FILE:LINE and exits 1 when there is one, 0 when there is none.
The test command runs it as the CTest test `layers`.
"""
import argparse
import os
import re
import subprocess
import sys

# Each folder's layer; the longest prefix that matches a file's path names it.
LAYERS = {
    "platform/": "seam",  # the seam's headers and the cores every backend builds on
    "platform/posix/": "posix",
    "platform/headless/": "headless",
    "platform/sdl/": "sdl",
    "platform/web/": "web backend",
    "graphics/": "graphics",
    "audio/": "audio",
    "archive/": "archive",
    "shell/": "shell",
    "game/": "game",
    "web/": "browser entry",
    "desktop/": "tool",
    "tools/": "tool",
    "tests/": "tool",
    "bench/": "tool",
}

GAME_LAYERS = {"seam", "graphics", "audio", "archive", "shell", "game"}

# Who may include whom: a layer includes itself and the layers below it. Tools, tests and
# benchmarks may include any layer and any backend.
MAY_INCLUDE = {
    "seam": {"seam"},
    "posix": {"seam", "posix"},
    "headless": {"seam", "posix", "headless"},
    "sdl": {"seam", "posix", "sdl"},
    "web backend": {"seam", "posix", "web backend"},
    "graphics": {"seam", "graphics"},
    "audio": {"seam", "audio"},
    "archive": {"seam", "graphics", "audio", "archive"},
    "shell": {"seam", "graphics", "audio", "archive", "shell"},
    "game": GAME_LAYERS,
    "browser entry": GAME_LAYERS | {"browser entry"},
    "tool": set(LAYERS.values()),
}

# Single headers a layer may include beyond its table: the browser backend's controls for the
# page's entry.
MAY_ALSO_INCLUDE = {
    "browser entry": {"platform/web/web.h"},
}

# Headers of benchmarks reachable only through a named CMake target. Beyond tools, tests and
# benchmarks, a folder includes one only when its CMakeLists.txt links the target, and only from the
# layers named here (the browser's test hooks play the typical round).
TARGET_HEADERS = {
    "bench/typical_round.h": ("bonko_bench_round", {"browser entry"}),
}

# The machine's own libraries, by the folders that may include them.
SYSTEM_LIBRARIES = [
    (re.compile(r"^SDL2?/|^SDL[_.]"), "SDL", {"sdl", "tool"}),
    (re.compile(r"^emscripten[/.]"), "emscripten", {"web backend", "browser entry"}),
]

SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    best = None
    for prefix, layer in LAYERS.items():
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, layer)
    return best[1] if best else None


def source_files(root):
    """The tracked files when the root is a git checkout, otherwise every file under it."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True).stdout
        names = [n.decode() for n in out.split(b"\0") if n]
        if names:
            return sorted(n for n in names if SOURCE.search(n))
    except (OSError, subprocess.CalledProcessError):
        pass
    names = []
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        for f in files:
            if SOURCE.search(f):
                names.append(os.path.relpath(os.path.join(top, f), root).replace(os.sep, "/"))
    return sorted(names)


def cmake_text(root, folder):
    """Every CMake file of the folder's top directory (its CMakeLists.txt and included .cmake files)."""
    top = os.path.join(root, folder.split("/")[0])
    text = ""
    for top_dir, _, files in os.walk(top):
        for f in files:
            if f == "CMakeLists.txt" or f.endswith(".cmake"):
                with open(os.path.join(top_dir, f), encoding="utf-8", errors="replace") as handle:
                    text += handle.read()
    return text


def resolve(root, including, name):
    """The included file's path from the root: a name with a folder is from the root, one without
    it from the including file's folder; None for a header the build makes (not in the tree)."""
    if "/" in name and os.path.exists(os.path.join(root, name)):
        return name
    local = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if os.path.exists(os.path.join(root, local)):
        return local
    return None


def check(root):
    crossings = []
    cmake_cache = {}
    for path in source_files(root):
        layer = layer_of(path)
        if layer is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            lines = handle.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            where = f"{path}:{number}"
            kind, name = match.groups()
            if kind == "<":
                for pattern, library, folders in SYSTEM_LIBRARIES:
                    if pattern.search(name) and layer not in folders:
                        crossings.append(f"{where}: {layer} includes {library} (<{name}>), which only "
                                         f"{', '.join(sorted(folders))} may")
                continue
            target = resolve(root, path, name)
            if target is None:
                continue  # made by the build, in the including library's own build folder
            if target in TARGET_HEADERS:
                library, layers = TARGET_HEADERS[target]
                if layer == "tool":
                    continue
                folder = path.split("/")[0]
                if folder not in cmake_cache:
                    cmake_cache[folder] = cmake_text(root, folder)
                if layer not in layers:
                    crossings.append(f'{where}: {layer} includes "{name}", which only '
                                     f"{', '.join(sorted(layers))} may (through {library})")
                elif not re.search(r"\b" + re.escape(library) + r"\b", cmake_cache[folder]):
                    crossings.append(f'{where}: {layer} includes "{name}" without linking {library} '
                                     f"(the target that alone reaches it)")
                continue
            theirs = layer_of(target)
            if theirs in MAY_INCLUDE[layer] or target in MAY_ALSO_INCLUDE.get(layer, ()):
                continue
            crossings.append(f'{where}: {layer} includes "{name}" ({theirs or "outside every layer"}), '
                             f"which HACKING's table does not allow")
    return crossings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    crossings = check(root)
    for crossing in crossings:
        print(crossing)
    if crossings:
        print(f"check-layers: {len(crossings)} includes cross the layers (see HACKING.md, Layers)",
              file=sys.stderr)
        return 1
    print(f"check-layers: {len(source_files(root))} files keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
