#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, when it is missing. clang and its
# runtime (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) serve the sanitizer build;
# `--windows` adds the MinGW-w64 cross tools, wine and a virtual display for the Windows build.
# `--bench` adds Google Benchmark and the general archive tools that bench/compare.py measures `zuv`
# against, with GNU time for their peak memory and libdeflate for the lean reference writer.
# `--package` adds what scripts/package.sh and its tests need: the Windows build's tools, makensis, zip,
# lintian, what installs and reads the Debian packages, and what finds and drives the installer's windows
# under wine (xwininfo, xdotool).
# As root it runs apt-get itself; otherwise it prints the one line to run.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  zlib1g-dev libisal-dev libgtest-dev libgmock-dev googletest
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev qt6-image-formats-plugins
  clang clang-14 libclang-rt-14-dev
  libfuse3-dev fuse3
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl appstream file
)
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 xvfb xauth)
fi
if [ "${1:-}" = "--package" ]; then
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 xvfb xauth imagemagick
             nsis zip unzip dpkg-dev fakeroot lintian man-db binutils x11-utils xdotool)
fi
if [ "${1:-}" = "--bench" ]; then
  packages+=(libbenchmark-dev libarchive-tools p7zip-full unzip hyperfine time libdeflate-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
