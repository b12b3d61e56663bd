#!/usr/bin/env bash
# The same script from the same start tick prints the same bytes, run after run; from another
# start tick the game takes another course.
set -euo pipefail
sim=$1 script=$2 gamedir=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/bonko-same-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/install/Music"
: >"$work/install/bonko"
for f in Art.dat Sounds.dat Music/Jazz.ogg; do ln -s "$gamedir/$f" "$work/install/$f"; done
run() {
    rm -rf "$work/data"
    "$sim" --install-dir "$work/install" --data-dir "$work/data" "$@" "$script"
}
run >"$work/a"
run >"$work/b"
if ! cmp -s "$work/a" "$work/b"; then
    echo "same_output.sh: two runs of $script printed different bytes" >&2
    diff "$work/a" "$work/b" | head -n 20 >&2
    exit 1
fi
# The script's own start-tick line wins over none given; a different one must change the play.
sed 's/^start-tick .*/start-tick 1/' "$script" >"$work/other.sim"
"$sim" --install-dir "$work/install" --data-dir "$work/data2" "$work/other.sim" >"$work/c"
if cmp -s "$work/a" "$work/c"; then
    echo "same_output.sh: another start tick gave the same play" >&2
    exit 1
fi
echo "same_output.sh: $(wc -l <"$work/a") lines, identical twice"
