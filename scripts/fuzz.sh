#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, ASan and UBSan in build-fuzz/ (the preset fuzz) and runs each one for
# SECONDS (default 15), under -rss_limit_mb=256 and -timeout=2, from its committed corpus
# (tests/fuzz/corpus/NAME: seeds of every valid kind, hostile fixtures, and the minimised corpus of
# earlier long runs). zlib, minizip, libogg and Tremor are built from Debian's source packages
# (scripts/debian-source.sh, into build-fuzz/src) with the same instrumentation, so the harnesses
# see the libraries' code as well as ours.
#
#   bash scripts/fuzz.sh                the short runs of the test command
#   bash scripts/fuzz.sh 600            the long run: ten minutes per harness (twenty for the
#                                       extraction harness, which writes files)
#   FUZZ_PARALLEL=3 bash scripts/fuzz.sh 600   three harnesses at a time (each one process)
#   FUZZ_ONLY="ogg_fuzz zip_fuzz"      only these harnesses
#   FUZZ_SAVE=1                         afterwards, merge what reached new coverage into the
#                                       committed corpora (libFuzzer -merge=1 minimises it)
#
# Finds go to build-fuzz/findings/; the script fails when any harness fails. Each harness prints
# its executions and its coverage (edges) at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-15}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
parallel=${FUZZ_PARALLEL:-1}

# Without Debian's archive the harnesses still run, over the system's uninstrumented libraries,
# which they then barely see into: said loudly, since the Ogg harness's coverage drops to our own.
preset=fuzz
if ! bash scripts/debian-source.sh build-fuzz/src zlib minizip libogg libvorbisidec; then
    echo "fuzz.sh: WARNING: Debian's sources could not be fetched; the libraries are not instrumented" >&2
    preset=fuzz-system-libraries
fi
cmake --preset "$preset" >/dev/null
cmake --build build-fuzz --target fuzzers -j "$jobs"

shopt -s nullglob
harnesses=(build-fuzz/fuzz/*)
if [[ -n "${FUZZ_ONLY:-}" ]]; then
    harnesses=()
    for name in $FUZZ_ONLY; do harnesses+=("build-fuzz/fuzz/$name"); done
fi
if [[ ${#harnesses[@]} -eq 0 ]]; then
    echo "fuzz.sh: no harnesses registered yet" >&2
    exit 0
fi
mkdir -p build-fuzz/findings build-fuzz/corpus
# The extraction harness writes real files: a memory file system keeps it fast. ASan's quarantine
# is kept small so that the RSS limit measures the harness, not freed memory held for checking.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:malloc_context_size=20}

# The extraction harness writes real files and makes half the executions of the others a second:
# it gets twice the time, so that a long run gives every harness millions of executions.
slow_harnesses=" zip_extract_fuzz "

run_one() {
    local h=$1 name seeds work time=$seconds
    name=$(basename "$h")
    [[ "$slow_harnesses" == *" $name "* ]] && time=$((seconds * 2))
    seeds="tests/fuzz/corpus/$name"
    work="build-fuzz/corpus/$name"
    mkdir -p "$work"
    local args=("$work")
    [[ -d "$seeds" ]] && args+=("$seeds")
    if ! nice "$h" -max_total_time="$time" -timeout=2 -rss_limit_mb=256 -print_final_stats=1 \
            -artifact_prefix="build-fuzz/findings/$name-" "${args[@]}" >"build-fuzz/$name.log" 2>&1; then
        echo "fuzz.sh: $name FAILED; see build-fuzz/$name.log" >&2
        tail -n 40 "build-fuzz/$name.log" >&2
        return 1
    fi
    local runs edges
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$name.log")
    edges=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE).*cov: ' "build-fuzz/$name.log" | tail -1 | sed 's/.*cov: \([0-9]*\).*/\1/')
    echo "fuzz.sh: $name ${time}s: $runs executions, $edges edges"
    if [[ "${FUZZ_SAVE:-}" == 1 && -d "$seeds" ]]; then
        # Only inputs that add coverage to what the committed corpus already reaches are added.
        nice "$h" -merge=1 -rss_limit_mb=256 -timeout=2 "$seeds" "$work" >"build-fuzz/$name.merge.log" 2>&1
        echo "fuzz.sh: $name: $(ls "$seeds" | wc -l) inputs in $seeds"
    fi
}

echo "fuzz.sh: ${#harnesses[@]} harnesses, ${seconds}s each, $parallel at a time"
status=0
pids=()
for h in "${harnesses[@]}"; do
    run_one "$h" &
    pids+=($!)
    if [[ ${#pids[@]} -ge $parallel ]]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
