#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test.
#   1. the release build in build/ and its CTest suite;
#   2. the audio tests again under ThreadSanitizer, in build-tsan/;
#   3. the libFuzzer harnesses (clang, ASan+UBSan) in build-fuzz/, each for a short bounded time.
# FUZZ_SECONDS sets the time per harness (default 15).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The audio tests again under ThreadSanitizer (the players share state with their threads).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBONKO_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target audio_tests sdl_audio_tests
for t in audio_tests sdl_audio_tests; do
    TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "build-tsan/tests/audio/$t" --gtest_brief=1
done

bash scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
echo "test.sh: all tests passed"
