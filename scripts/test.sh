#!/usr/bin/env bash
# The test command: installs what is missing, checks the formatting, builds, and runs every test.
#   1. clang-format --dry-run over every tracked C/C++ file, with the committed .clang-format;
#   2. the release build in build/ and its whole CTest suite;
#   3. the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer (gcc) in
#      build-asan/, except the tests labelled `rebuild` (they build a second, uninstrumented tree);
#   4. the tests labelled `threads` under ThreadSanitizer in build-tsan/;
#   5. the libFuzzer harnesses (clang, ASan+UBSan) in build-fuzz/, each for a short bounded time;
#   6. the browser build in build-web/ (scripts/web.sh --build-only) and the tests labelled `web`:
#      the game in Debian's headless Chromium.
# Each tree is configured through its preset in CMakePresets.json (release, asan, tsan, fuzz, web).
# FUZZ_SECONDS sets the time per harness (default 15), JOBS the parallel jobs (default: one per
# processor). Each stage prints how long it took.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

stage_start=$SECONDS
stage_done() {
    echo "test.sh: $1 took $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

bash scripts/install-deps.sh

# Formatting stays true for the whole tree, not only for the files someone remembered to format.
git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inc' | xargs -0 clang-format --dry-run --Werror
stage_done "formatting"

cmake --preset release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE web
stage_done "release build and tests"

# Several tests only prove their point (bounds, lifetimes, overflow) with the sanitizers watching.
# The asset build runs too, so the asset tools and the check of the game directory are covered.
export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
cmake --preset asan >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE rebuild
stage_done "ASan+UBSan build and tests"

# The players share state with their threads.
cmake --preset tsan >/dev/null
cmake --build build-tsan -j "$jobs" --target tests_threads
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads
stage_done "TSan build and threaded tests"

bash scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
stage_done "fuzzing"

# The browser: the web tree and its site, then the release tree again so that it registers the
# browser tests for that site.
JOBS=$jobs bash scripts/web.sh --build-only
cmake --preset release >/dev/null
ctest --test-dir build --output-on-failure -L web
stage_done "browser build and tests"
echo "test.sh: all tests passed"
