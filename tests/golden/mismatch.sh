#!/usr/bin/env bash
# The golden-frame machinery itself: UPDATE_EXPECTED=1 writes the picture a `match` names, the same
# moment then matches it, and another moment fails with exit status 1, leaving the frame and a
# difference picture beside the expected one (or in --mismatch-dir) and the expected one untouched.
set -euo pipefail
unset UPDATE_EXPECTED  # this test says itself when a run writes the picture
sim=$(realpath "$1") gamedir=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/bonko-golden-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/install/Music" "$work/data" "$work/frames"
: >"$work/install/bonko"
for f in Art.dat Sounds.dat Music/Jazz.ogg; do ln -s "$gamedir/$f" "$work/install/$f"; done
fail() { echo "mismatch.sh: $*" >&2; exit 1; }
sim() { "$sim" --install-dir "$work/install" --data-dir "$work/data" "$@"; }

printf 'start-tick 5\nuntil MainMenu\nrun 1000\nmatch frames/menu.png\n' >"$work/menu.sim"
printf 'start-tick 5\nuntil MainMenu\nrun 4000\nmatch frames/menu.png\n' >"$work/bubble.sim"

UPDATE_EXPECTED=1 sim "$work/menu.sim" || fail "the update run failed"
[[ -s "$work/frames/menu.png" ]] || fail "UPDATE_EXPECTED=1 wrote no picture"
cp "$work/frames/menu.png" "$work/expected.png"
sim "$work/menu.sim" || fail "the same moment does not match the picture it wrote"

status=0
sim "$work/bubble.sim" 2>"$work/err" || status=$?
[[ $status -eq 1 ]] || fail "a different frame gave exit status $status, not 1"
grep -q "pixels differ" "$work/err" || fail "no account of the difference: $(cat "$work/err")"
[[ -s "$work/frames/menu.actual.png" && -s "$work/frames/menu.diff.png" ]] ||
    fail "no actual and difference pictures beside the expected one"
cmp -s "$work/frames/menu.png" "$work/expected.png" || fail "a mismatch changed the expected picture"
# The actual frame is the other moment: it matches when taken as the expected picture.
cp "$work/frames/menu.actual.png" "$work/frames/menu.png"
sim "$work/bubble.sim" || fail "the actual picture left by a mismatch is not the frame"

cp "$work/expected.png" "$work/frames/menu.png"
status=0
sim --mismatch-dir "$work/review" "$work/bubble.sim" 2>/dev/null || status=$?
[[ $status -eq 1 && -s "$work/review/menu.actual.png" && -s "$work/review/menu.diff.png" ]] ||
    fail "--mismatch-dir got no pictures (status $status)"

printf 'not a picture' >"$work/frames/menu.png"
status=0
sim "$work/menu.sim" 2>"$work/err" || status=$?
[[ $status -eq 1 ]] && grep -q "not a PNG" "$work/err" || fail "a damaged expected picture: status $status, $(cat "$work/err")"
echo "mismatch.sh: update, match, mismatch and damaged pictures behave"
