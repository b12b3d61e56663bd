#!/usr/bin/env bash
# The run command: installs whichever Debian packages are missing, builds the game and its files
# into build/game/ together with everything the README's later commands use (bonko-sim for a
# replay, the icons, manual page and notices that `cmake --install build` and cpack put in place:
# the target `player`), and starts the game in its window. Arguments go to the game (e.g. --record
# play.sim). RUN_SH_NO_START=1 builds without starting the game; JOBS sets the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build -j "$jobs" --target player
[[ ${RUN_SH_NO_START:-0} == 1 ]] && exit 0
exec build/game/bonko "$@"
