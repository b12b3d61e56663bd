#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, ASan and UBSan in build-fuzz/ and runs each one for
# SECONDS (default 15) from its seed corpus. A longer run: scripts/fuzz.sh 600
# Finds go to build-fuzz/findings/; the script fails when any harness fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-15}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBONKO_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzzers -j "$jobs"

shopt -s nullglob
harnesses=(build-fuzz/fuzz/*)
if [[ ${#harnesses[@]} -eq 0 ]]; then
    echo "fuzz.sh: no harnesses registered yet" >&2
    exit 0
fi
mkdir -p build-fuzz/findings build-fuzz/corpus
status=0
for h in "${harnesses[@]}"; do
    name=$(basename "$h")
    seeds="tests/fuzz/corpus/$name"
    work="build-fuzz/corpus/$name"
    mkdir -p "$work"
    args=("$work")
    [[ -d "$seeds" ]] && args+=("$seeds")
    echo "fuzz.sh: $name for ${seconds}s"
    if ! "$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="build-fuzz/findings/$name-" "${args[@]}" >"build-fuzz/$name.log" 2>&1; then
        echo "fuzz.sh: $name FAILED; see build-fuzz/$name.log" >&2
        tail -n 40 "build-fuzz/$name.log" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units|^stat::new_units_added' "build-fuzz/$name.log" | sed "s/^/  /"
    fi
done
exit $status
