#!/usr/bin/env bash
# Configures and builds the game in a fresh tree without tests and benchmarks, with GoogleTest and
# Google Benchmark hidden from CMake: such a tree must make the game and its files and nothing that
# needs either library. Then the same tree without the tools must still configure and make the
# game's executable.
#   game_alone.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src=$1 scratch=$2
rm -rf "$scratch"
fail() {
    echo "game_alone: $*" >&2
    exit 1
}
without_test_libraries=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
cmake -S "$src" -B "$scratch" -DCMAKE_BUILD_TYPE=Release -DBONKO_BACKEND=sdl -DBUILD_TESTING=OFF \
    "${without_test_libraries[@]}" >"$scratch.log" 2>&1 || { cat "$scratch.log" >&2; fail "configure failed"; }
cmake --build "$scratch" -j 4 >>"$scratch.log" 2>&1 || { tail -40 "$scratch.log" >&2; fail "build failed"; }
for f in bonko Art.dat Sounds.dat Music/Jazz.ogg; do
    [[ -s "$scratch/game/$f" ]] || fail "the build made no game/$f"
done
[[ -x "$scratch/game/bonko" ]] || fail "game/bonko is not executable"
[[ ! -e "$scratch/bench" ]] || fail "a tree without tests built the benchmarks"
tests=$(ctest --test-dir "$scratch" -N | sed -n 's/^Total Tests: //p')
[[ "${tests:-0}" == 0 ]] || fail "a tree without tests registered $tests tests"

# Without the tools: the executable alone, no asset build, no bonko-sim.
cmake -S "$src" -B "$scratch" -DBONKO_BUILD_TOOLS=OFF >>"$scratch.log" 2>&1 || { cat "$scratch.log" >&2; fail "configure without tools failed"; }
cmake --build "$scratch" --target help | grep -qE '(bonko-sim|bonko-artconv|game_assets)$' &&
    fail "a tree without tools still has tool targets"
cmake --build "$scratch" -j 4 >>"$scratch.log" 2>&1 || { tail -40 "$scratch.log" >&2; fail "build without tools failed"; }
rm -rf "$scratch" "$scratch.log"
echo "the game and its files build without GoogleTest and Google Benchmark; without the tools, the game alone"
