#!/usr/bin/env bash
# bonko-sim never touches a player's own save: without --data-dir each run has a fresh private data
# directory, removed at exit (also when the program ends itself early, or a signal ends it); with
# --data-dir the settings are kept there.
# usage: private_data_test.sh BONKO_SIM GAMEDIR
set -euo pipefail
sim=$(realpath "$1") gamedir=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/bonko-private-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "private_data_test.sh: $*" >&2; exit 1; }
mkdir -p "$work/home" "$work/xdg" "$work/tmp" "$work/kept"
# The player's own places, and the temporary directory the sim's private one goes in.
export HOME="$work/home" XDG_DATA_HOME="$work/xdg" TMPDIR="$work/tmp"

# Music off in the menu (the settings are written at the end), then a print of the switch.
printf 'start-tick 1000\nuntil MainMenu\ntap 50 270\nframe 20\nquit\n' >"$work/off.sim"
printf 'start-tick 1000\nuntil MainMenu\nprint musicEnabled\n' >"$work/look.sim"
run() { "$sim" --install-dir "$gamedir" "$@"; }

# With --data-dir the switch is saved there and found again: what the fresh directory must not keep.
run --data-dir "$work/kept" "$work/off.sim" >/dev/null
[[ -s "$work/kept/Larkwell/Bonkathon/settings.ini" ]] || fail "--data-dir holds no settings"
[[ $(run --data-dir "$work/kept" "$work/look.sim") == '{"musicEnabled":false}' ]] ||
    fail "the switch was not kept in --data-dir"

run "$work/off.sim" >/dev/null
[[ $(run "$work/look.sim") == '{"musicEnabled":true}' ]] || fail "a run without --data-dir saw an earlier run's settings"
# A display the program refuses ends it through exit, not through main's return.
status=0
run --display 240,320,2,480,24,0x80 "$work/look.sim" >/dev/null 2>&1 || status=$?
[[ $status -eq 1 ]] || fail "the refused display gave exit status $status"

# A signal ends a run the orderly way, with 128 + the signal: in a long play, and while the sim
# waits for the next line on a pipe.
printf 'start-tick 1000\nuntil MainMenu\nautoplay 36000000\n' >"$work/long.sim"
"$sim" --install-dir "$gamedir" "$work/long.sim" >/dev/null 2>"$work/err" &
pid=$!
sleep 1
kill -TERM $pid
status=0
wait $pid || status=$?
[[ $status -eq 143 ]] || fail "SIGTERM in a long play gave exit status $status"
grep -q "ended by signal 15" "$work/err" || fail "no account of the signal: $(cat "$work/err")"
mkfifo "$work/pipe"
"$sim" --install-dir "$gamedir" <"$work/pipe" >/dev/null 2>&1 &
pid=$!
exec 3>"$work/pipe"
printf 'start-tick 1000\nuntil MainMenu\n' >&3
sleep 1
kill -INT $pid
status=0
wait $pid || status=$?
exec 3>&-
[[ $status -eq 130 ]] || fail "SIGINT while waiting on a pipe gave exit status $status"

for d in home xdg tmp; do
    left=$(find "$work/$d" -mindepth 1 | head -n 5)
    [[ -z "$left" ]] || fail "left in \$$d: $left"
done
echo "private_data_test.sh: passed"
