#!/usr/bin/env bash
# The run command: installs whichever Debian packages are missing, builds the game and its files
# into build/game/, and starts it in its window. Arguments go to the game (e.g. --record play.sim).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target bonko game_assets
exec build/game/bonko "$@"
