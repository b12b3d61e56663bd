#!/usr/bin/env bash
# Builds the game's asset files a second time, in a fresh build tree, and compares them byte for
# byte with those of the main build: the asset build must not depend on time, order or machine.
#   reproducible.sh SOURCE_DIR GAME_DIR SCRATCH_DIR
set -euo pipefail
src=$1 game=$2 scratch=$3
rm -rf "$scratch"
cmake -S "$src" -B "$scratch" -DCMAKE_BUILD_TYPE=Release -DBONKO_BUILD_BENCH=OFF >/dev/null
cmake --build "$scratch" --target game_assets -j 4 >/dev/null
status=0
for f in Art.dat Sounds.dat Music/Jazz.ogg; do
    if ! cmp -s "$game/$f" "$scratch/game/$f"; then
        echo "differs between two builds: $f" >&2
        status=1
    fi
done
[[ $status -eq 0 ]] && rm -rf "$scratch" && echo "Art.dat, Sounds.dat and Music/Jazz.ogg are identical in two builds"
exit $status
