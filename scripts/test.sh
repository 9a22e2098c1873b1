#!/usr/bin/env bash
# Sets up what is missing, builds everything with warnings as errors, and runs every test: the suite,
# then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer with a short run of each
# fuzz target (ZUV_FUZZ_SECONDS each, default 50; 0 leaves the sanitizer build out).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${ZUV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON
cmake --build "$build"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure

fuzz_seconds=${ZUV_FUZZ_SECONDS:-50}
if [ "$fuzz_seconds" != 0 ]; then
  bash scripts/fuzz.sh "$fuzz_seconds"
fi
