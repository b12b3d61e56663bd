#!/usr/bin/env bash
# Builds bonko-sim for WebAssembly (a web tree of its own with -DBONKO_WEB_SIM=ON, on the libraries
# scripts/web-deps.sh built) and runs the cross-build test with it beside the native one.
#   wasm_sim.sh SOURCE_DIR TREE DEPS BONKO_SIM GAMEDIR
set -euo pipefail
source_dir=$1 tree=$2 deps=$3 sim=$4 game_dir=$5
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S "$source_dir" -B "$tree" -DBONKO_BACKEND=web -DCMAKE_BUILD_TYPE=Release -DBONKO_WEB_SIM=ON \
    -DBONKO_WEB_DEPS="$deps" -DBONKO_WEB_NATIVE_DIR="$(dirname "$game_dir")" >/dev/null
cmake --build "$tree" -j "${JOBS:-4}" --target bonko-sim >/dev/null
exec python3 "$source_dir/tests/cross_build/cross_build_test.py" "$sim" "$game_dir" \
    "$source_dir/tests/cross_build/long_play.sim" "$tree/tools/bonko-sim.js"
