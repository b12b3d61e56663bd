#!/usr/bin/env bash
# Two copies of the game on one data directory, as two windows of one user would run: the second
# starts (reading a best of 0), the first plays a day and exits with a best of its own, then the
# second exits. The stored best must stay the first one's: a save never lowers it.
set -euo pipefail
sim=$(realpath "$1") gamedir=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/bonko-twosims-XXXXXX")
idle=
cleanup() {
    if [[ -n "$idle" ]]; then kill -CONT "$idle" 2>/dev/null || true; kill "$idle" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/install/Music" "$work/data"
: >"$work/install/bonko"
for f in Art.dat Sounds.dat Music/Jazz.ogg; do ln -s "$gamedir/$f" "$work/install/$f"; done
settings="$work/data/Larkwell/Bonkathon/settings.ini"
best() { sed -n 's/^HighScore = number://p' "$settings"; }
sim() { "$sim" --install-dir "$work/install" --data-dir "$work/data" "$@"; }

# A first start makes the settings, so that both copies below find them.
printf 'start-tick 3\nuntil MainMenu\nquit\n' >"$work/first.sim"
sim "$work/first.sim" >/dev/null

# The copy that exits last: it reads the best at its start, then idles in the menu.
printf 'start-tick 3\nuntil MainMenu\nprint highScore\nrun 60000 1\nquit\n' >"$work/idle.sim"
sim "$work/idle.sim" >"$work/idle.out" 2>"$work/idle.err" &
idle=$!
for ((i = 0; i < 3000; i++)); do [[ -s "$work/idle.out" ]] && break; sleep 0.01; done
kill -STOP "$idle"
sleep 0.05
if ! grep -q '^State:[[:space:]]*T' "/proc/$idle/status" 2>/dev/null; then
    echo "two_sims.sh: the idle copy ended before the other could play; it must outlast it" >&2
    exit 1
fi
if [[ "$(cat "$work/idle.out")" != '{"highScore":0}' ]]; then
    echo "two_sims.sh: the idle copy did not start as expected: $(cat "$work/idle.out" "$work/idle.err")" >&2
    exit 1
fi

# The copy that plays: its best reaches the file at its exit.
printf 'start-tick 3\nuntil MainMenu\nautoplay 60000 20 until level 1\nprint highScore\nquit\n' >"$work/play.sim"
played=$(sim "$work/play.sim" | sed -n 's/^{"highScore":\([0-9]*\)}$/\1/p')
if [[ -z "$played" || "$played" -le 0 || "$(best)" != "$played" ]]; then
    echo "two_sims.sh: the playing copy stored '$(best)', not its best '$played'" >&2
    exit 1
fi

kill -CONT "$idle"
status=0
wait "$idle" || status=$?
idle=
if [[ $status -ne 0 ]]; then
    echo "two_sims.sh: the idle copy exited with $status" >&2
    cat "$work/idle.err" >&2
    exit 1
fi
if [[ "$(best)" != "$played" ]]; then
    echo "two_sims.sh: the copy that exited last took the stored best from $played to $(best)" >&2
    exit 1
fi
echo "two_sims.sh: the best of $played stayed through the later exit of a copy whose own best was 0"
