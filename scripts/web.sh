#!/usr/bin/env bash
# The game in a browser: builds the desktop tree's game directory when it is missing (its files
# are the site's), the libraries for WebAssembly (scripts/web-deps.sh), the web tree in build-web/
# and its site in build-web/site/ (the presets release and web of CMakePresets.json), then serves
# the site on http://127.0.0.1:8000/ until Ctrl+C. --release packs the player's site instead into
# build-web/bonko-web-VERSION.zip (scripts/web-zip.py), the web release for any static host.
#   bash scripts/web.sh [--build-only | --release] [--port N]
# JOBS limits the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build_only=0
release=0
port=8000
while [[ $# -gt 0 ]]; do
    case $1 in
        --build-only) build_only=1 ;;
        --release) release=1 ;;
        --port) port=$2; shift ;;
        *) echo "usage: $0 [--build-only | --release] [--port N]" >&2; exit 64 ;;
    esac
    shift
done
[[ "$port" =~ ^[0-9]+$ ]] || { echo "web.sh: not a port: $port" >&2; exit 64; }
# Debian's emscripten finds its JavaScript helpers (acorn, for the optimizer) through Debian's node
# modules, which a Node.js from elsewhere on PATH does not look in by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcmake >/dev/null || bash scripts/install-deps.sh

# The game directory's files and the icon come from the desktop tree (its icon tool made again
# when older than its source: the site asks it for the maskable icon).
if [[ ! -f build/game/Art.dat || ! -f build/game/Sounds.dat || ! -f build/game/Music/Jazz.ogg ||
      ! -x build/tools/bonko-icon || build/tools/bonko-icon -ot desktop/make_icon.cpp ||
      ! -f build/desktop/icons/net.larkwell.bonko.svg ]]; then
    cmake --preset release >/dev/null
    cmake --build build -j "$jobs" --target game_assets desktop_icons
fi
bash scripts/web-deps.sh "$root/build-web/deps"
emcmake cmake --preset web >/dev/null
cmake --build build-web -j "$jobs"
echo "web.sh: the site is in $root/build-web/site"
if [[ $release -eq 1 ]]; then
    # The version is the project's, as CMake read it into the web tree.
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web/CMakeCache.txt)
    [[ -n "$version" ]] || { echo "web.sh: build-web/CMakeCache.txt names no project version" >&2; exit 1; }
    python3 scripts/web-zip.py build-web/site "build-web/bonko-web-$version.zip"
    exit 0
fi
[[ $build_only -eq 1 ]] && exit 0
echo "web.sh: serving on http://127.0.0.1:$port/ (Ctrl+C ends it)"
exec python3 "$root/tests/web/serve.py" --port "$port" "$root/build-web/site"
