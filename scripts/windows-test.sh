#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 into build-windows/ (static .exe files that import system
# DLLs only) and runs the library's, the tool's and the window's tests under wine, in a wine prefix of
# their own, with a virtual display (Xvfb) for the window.
#
#   bash scripts/windows-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --windows

build=${ZUV_WINDOWS_BUILD_DIR:-build-windows}  # another folder keeps a second build apart
# wine64's runner is not on PATH; the package puts it here.
wine=$(dpkg -L wine64 | grep -m1 -E '/wine64$')
export WINEPREFIX=$PWD/$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no .NET or browser engine to offer to install

wineserver=$(dirname "$wine")/wineserver

started=$(date +%s)
mkdir -p "$build"
# The window's tests need a display: a virtual one of their own for the run, large enough for the window
# at twice the design's size (the design's tests run again at 192 DPI). Wine takes the screen's size
# from the display its first program of the server finds, so the display comes before any of them.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 2048x1536x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
# One wine server for the whole run, so that each program starts in a fraction of a second; a server
# that already serves this prefix is kept.
"$wineserver" -p 2>/dev/null || true
trap 'kill "$xvfb" 2>/dev/null || true; "$wineserver" -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
fi
# Wine opens the machine's serial and parallel ports for COM1 and LPT1 (and AUX, PRN); names that the
# tool must never open stand on /dev/null instead.
for n in 1 2 3 4 5 6 7 8 9; do
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d /dev/null /f >/dev/null 2>&1
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v "LPT$n" /d /dev/null /f >/dev/null 2>&1
  ln -sfn /dev/null "$WINEPREFIX/dosdevices/com$n"
  ln -sfn /dev/null "$WINEPREFIX/dosdevices/lpt$n"
done
# Without a window manager on the test display, wine would wait for one to withdraw each window it
# destroys; unmanaged windows go at once.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
prepared=$(date +%s)

# -O2, as the native build: GCC 12 at -O3 warns falsely of overlapping copies in std::string.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZUV_BUILD_APP=OFF -DZUV_WERROR=ON >/dev/null
cmake --build "$build"
built=$(date +%s)

source scripts/system_dlls.sh
check_system_dlls "$build/cli/zuv.exe" "$build/app/win32/zuv-unpacker.exe"

# A test program whose connection to the wine server breaks ("wine client error"), or that wine could not
# start a program for (CreateProcessW failing with ERROR_INTERNAL_ERROR, 1359, seen on a loaded machine),
# has not run; such tests run once more. A test that fails on its own fails the run.
log=$(mktemp)
if ! ctest --test-dir "$build" --output-on-failure -j2 2>&1 | tee "$log"; then
  if grep -q -e 'wine client error' -e 'CreateProcessW: error 1359' "$log"; then
    echo "== the wine server dropped a test program; the failed tests run again"
    ctest --test-dir "$build" --output-on-failure --rerun-failed
  else
    exit 1
  fi
fi
rm -f "$log"
tested=$(date +%s)

# The sample package through zuv.exe gives the rows, the files and the check of the native tool, where
# that has been built (scripts/test.sh builds it first in CI).
native=build/cli/zuv
if [ -x "$native" ]; then
  echo "== examples/sample.zuv: zuv.exe against $native"
  sample=$(mktemp -d)
  trap 'rm -rf "$sample"; kill "$xvfb" 2>/dev/null || true; "$wineserver" -k 2>/dev/null || true' EXIT
  diff <("$native" list examples/sample.zuv) <("$wine" "$build/cli/zuv.exe" list examples/sample.zuv)
  diff <("$native" test examples/sample.zuv) <("$wine" "$build/cli/zuv.exe" test examples/sample.zuv)
  "$native" extract -q -o "$sample/native" examples/sample.zuv
  "$wine" "$build/cli/zuv.exe" extract -q -o "$sample/windows" examples/sample.zuv
  diff -r "$sample/native" "$sample/windows"
  echo "   the same rows, the same check and the same files"
fi

echo
echo "Wine prefix in $((prepared - started)) s, built in $((built - prepared)) s, tested in $((tested - built)) s."
