#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test.
#   1. the release build in build/ and its CTest suite;
#   2. the libFuzzer harnesses (clang, ASan+UBSan) in build-fuzz/, each for a short bounded time.
# FUZZ_SECONDS sets the time per harness (default 15).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

bash scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
echo "test.sh: all tests passed"
