#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, when it is missing. clang and its
# runtime (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) serve the sanitizer build; Xvfb,
# xdotool, xclip, xwininfo and openbox the tests of the window on a desktop; DejaVu the fixed-pitch font of the preview;
# `--windows` adds the MinGW-w64 cross tools, wine and a virtual display for the Windows build, and
# fetches the source of RE2, which Debian builds for Linux only, into .deps/re2 (see fetch_re2_source).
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
  libcli11-dev nlohmann-json3-dev libre2-dev
  qt6-base-dev libgl-dev qt6-image-formats-plugins libpng-dev
  clang clang-14 libclang-rt-14-dev
  libfuse3-dev fuse3
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl appstream file
  xvfb xauth xdotool xclip x11-utils openbox fonts-dejavu-core
)
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 xvfb xauth
             dpkg-dev perl python3 python3-six unicode-data)
fi
if [ "${1:-}" = "--package" ]; then
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 xvfb xauth imagemagick
             dpkg-dev perl python3 python3-six unicode-data
             nsis zip unzip fakeroot lintian man-db binutils x11-utils xdotool)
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

# Debian has no MinGW build of RE2, so the Windows build compiles it from Debian's source package
# (cmake/re2_from_source.cmake). apt fetches it with source indexes of its own, made from the deb
# lines of this system's sources, so that the system's apt setup stays as it is.
fetch_re2_source() {
  local root dest work
  root=$(cd "$(dirname "$0")/.." && pwd)
  dest=$root/.deps/re2
  [ -f "$dest/re2/re2.h" ] && return 0
  work=$(mktemp -d)
  mkdir -p "$work/parts" "$work/lists/partial"
  : >"$work/empty.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$work/parts/from-lists.list"
  done
  local apt=(apt-get -q -o Dir::Etc::SourceList="$work/empty.list" -o Dir::Etc::SourceParts="$work/parts"
             -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
  echo "Fetching the source of re2 for the Windows build"
  "${apt[@]}" update >/dev/null
  (cd "$work" && "${apt[@]}" source --download-only re2 >/dev/null)
  dpkg-source --no-check -x "$work"/re2_*.dsc "$work/re2" >/dev/null
  mkdir -p "$root/.deps"
  rm -rf "$dest"
  mv "$work/re2" "$dest"
  rm -rf "$work"
}

if [ ${#missing[@]} -ne 0 ]; then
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
fi

if [ "${1:-}" = "--windows" ] || [ "${1:-}" = "--package" ]; then
  fetch_re2_source
fi
