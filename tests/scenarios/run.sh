#!/usr/bin/env bash
# Runs one scenario: bonko-sim on SCRIPT with a fresh data directory and an install directory made
# from GAMEDIR, then compares what it printed with SCRIPT's .expected file (when there is one) and
# its exit status with the script's "# exit:" line (0 when there is none).
#
# Lines at the top of a script may say:
#   # install: full | no-art | no-sounds | no-music | empty   which files the install directory holds;
#     damaged: bad-art | bad-sounds | bad-music               or one of them damaged (cut, or not the
#                                                              kind of file it should be)
#   # args: ...                                                more bonko-sim options
#   # exit: N                                                  the exit status expected
#   # runs: N                                                  run N times in the same data directory
#                                                              (the output of every run is compared)
#   # settings: FILE                                           FILE (beside the script) is the settings
#                                                              file found at the first start
#   # stderr: TEXT                                             what bonko-sim writes to stderr must
#                                                              contain TEXT (in every run)
# UPDATE_EXPECTED=1 writes the .expected file from this run instead of comparing.
set -euo pipefail
sim=$(realpath "$1") script=$(realpath "$2") gamedir=$(realpath "$3")
expected="${script%.sim}.expected"

header() { sed -n "s/^# $1: *//p" "$script" | head -n 1; }
install=$(header install); install=${install:-full}
args=$(header args)
want_exit=$(header exit); want_exit=${want_exit:-0}
runs=$(header runs); runs=${runs:-1}
settings=$(header settings)
want_stderr=$(header stderr)

work=$(mktemp -d "${TMPDIR:-/tmp}/bonko-scenario-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/install/Music" "$work/data"
: >"$work/install/bonko"  # the marker the game finds its directory by
case $install in
    full) files="Art.dat Sounds.dat Music/Jazz.ogg" ;;
    no-art) files="Sounds.dat Music/Jazz.ogg" ;;
    no-sounds) files="Art.dat Music/Jazz.ogg" ;;
    no-music) files="Art.dat Sounds.dat" ;;
    empty) files="" ;;
    bad-art | bad-sounds | bad-music) files="Art.dat Sounds.dat Music/Jazz.ogg" ;;
    *) echo "run.sh: unknown install '$install'" >&2; exit 2 ;;
esac
for f in $files; do ln -s "$gamedir/$f" "$work/install/$f"; done
case $install in
    # The archive cut in half: its central directory is gone.
    bad-art) rm "$work/install/Art.dat"; head -c 150000 "$gamedir/Art.dat" >"$work/install/Art.dat" ;;
    # Every member's data damaged after its header: the archive opens, each clip fails its check.
    bad-sounds) rm "$work/install/Sounds.dat"
        python3 - "$gamedir/Sounds.dat" "$work/install/Sounds.dat" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = 0
while True:
    at = data.find(b'PK\x03\x04', at)
    if at < 0: break
    start = at + 30 + int.from_bytes(data[at+26:at+28], 'little') + int.from_bytes(data[at+28:at+30], 'little')
    for i in range(start + 40, min(start + 240, len(data))): data[i] ^= 0x5A
    at += 4
open(sys.argv[2], 'wb').write(bytes(data))
PY
        ;;
    bad-music) rm "$work/install/Music/Jazz.ogg"; echo "not music" >"$work/install/Music/Jazz.ogg" ;;
esac
if [[ -n "$settings" ]]; then
    mkdir -p "$work/data/Larkwell/Bonkathon"
    cp "$(dirname "$script")/$settings" "$work/data/Larkwell/Bonkathon/settings.ini"
fi

: >"$work/out"
for ((run = 1; run <= runs; run++)); do
    status=0
    # shellcheck disable=SC2086
    (cd "$work" && "$sim" --install-dir "$work/install" --data-dir "$work/data" $args "$script") \
        >>"$work/out" 2>"$work/err" || status=$?
    if [[ $status -ne $want_exit ]]; then
        echo "run.sh: run $run of $script exited with $status, expected $want_exit" >&2
        cat "$work/err" >&2
        exit 1
    fi
    if [[ -n "$want_stderr" ]] && ! grep -qF -- "$want_stderr" "$work/err"; then
        echo "run.sh: run $run of $script did not write '$want_stderr' to stderr" >&2
        cat "$work/err" >&2
        exit 1
    fi
done

if [[ "${UPDATE_EXPECTED:-}" == 1 ]]; then
    cp "$work/out" "$expected"
    echo "run.sh: wrote $expected"
elif [[ -f "$expected" ]]; then
    if ! diff -u "$expected" "$work/out"; then
        echo "run.sh: $script printed something else than $expected" >&2
        exit 1
    fi
fi
