#!/usr/bin/env bash
# Sets up what is missing, builds, and shows the sample package: listed in the window where a display
# exists, otherwise with the command-line tool, listing it and unpacking it into ./unpacked.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${ZUV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

sample=examples/sample.zuv
window=$build/app/qt/zuv-unpacker
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$window" ]; then
  echo "Opening the window on $sample; \"Unpack!\" unpacks it, \"Open ZUV\" lists another package."
  exec "$window" "$sample"
fi

echo "No display: using the command-line tool."
echo "\$ zuv list $sample"
"$build/cli/zuv" list "$sample"
echo
echo "\$ zuv extract -v -o unpacked $sample"
"$build/cli/zuv" extract -v -o unpacked "$sample"
echo
echo "Unpacked into $(pwd)/unpacked/sample"
