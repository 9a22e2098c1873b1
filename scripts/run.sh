#!/usr/bin/env bash
# Sets up what is missing, builds, and shows the sample package: in the window where a display exists,
# otherwise with the command-line tool, listing it and unpacking it into ./unpacked.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${ZUV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

sample=examples/sample.zuv
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/app/zuv-unpacker" ]; then
  echo "Opening the window; drop $sample onto it or use \"Open ZUV\"."
  exec "$build/app/zuv-unpacker"
fi

echo "No display: using the command-line tool."
echo "\$ zuv list $sample"
"$build/cli/zuv" list "$sample"
echo
echo "\$ zuv extract -v -o unpacked $sample"
"$build/cli/zuv" extract -v -o unpacked "$sample"
echo
echo "Unpacked into $(pwd)/unpacked/sample"
