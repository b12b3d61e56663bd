#!/usr/bin/env bash
# The game's command line, before any window: --version prints the name and version and exits 0;
# --help prints the usage (itself and the menu's reset of the best score among it); an option that
# is not understood is named before the usage on stderr, exit status 64, and so is a record file
# that cannot be written.
# usage: command_line_test.sh BONKO VERSION
set -euo pipefail
bonko=$1 version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/bonko-options-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "command_line_test.sh: $*" >&2; exit 1; }
# No display: none of these may get as far as opening a window.
unset DISPLAY WAYLAND_DISPLAY

out=$("$bonko" --version) || fail "--version exited with $?"
[[ $out == "bonko $version" ]] || fail "--version printed '$out'"
help=$("$bonko" --help) || fail "--help exited with $?"
for says in "--version" "--scale N|fit" "--help, -h" "tapping the boss picture while he speaks clears the best score"; do
    grep -qF -- "$says" <<<"$help" || fail "--help does not say '$says'"
done

while IFS='|' read -r args first; do
    status=0
    # shellcheck disable=SC2086
    "$bonko" $args >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 64 ]] || fail "'$args' exited with $status, not 64"
    [[ $(head -n 1 "$work/err") == "$first" ]] || fail "'$args' said first: $(head -n 1 "$work/err")"
    [[ $first == *"cannot write"* ]] || grep -q "^usage: bonko" "$work/err" || fail "'$args' gave no usage"
    [[ ! -s "$work/out" ]] || fail "'$args' wrote to stdout"
done <<LIST
--frob|bonko: unknown option '--frob'
--show-fps -x|bonko: unknown option '-x'
extra|bonko: unexpected argument 'extra'
--record|bonko: --record needs a FILE
--show-fps --dump-state|bonko: --dump-state needs a FILE
--scale|bonko: --scale needs N (1 to 16) or fit
--scale 0|bonko: --scale takes N (1 to 16) or fit, not '0'
--fullscreen --scale 2.5|bonko: --scale takes N (1 to 16) or fit, not '2.5'
--record $work/no/such/dir/play.sim|bonko: cannot write $work/no/such/dir/play.sim
LIST
echo "command_line_test.sh: passed"
