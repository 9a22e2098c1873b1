#!/usr/bin/env bash
# Installs the three Debian packages of DIST on this machine with dpkg (as root), uses them as a user
# would, removes them again, and shows that no file of theirs is left.
#
#   bash tests/package/debian_test.sh [DIST]
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=${1:-dist}
version=$(sed -n 's/^project(ZuvUnpacker VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
packages=(zuv zuv-unpacker libzuv-dev)

fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: dpkg -i needs root"
  exit 0
fi
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    fail "$p is installed already; the test would remove it"
  fi
done

# lintian, Debian's own checks of a package: no errors; what else it says is shown.
report=$(lintian --fail-on error --tag-display-limit 0 "$dist"/*.deb 2>&1) || fail "lintian: $report"
printf '%s\n' "$report" | grep -v 'running with root privileges' || true

work=$(mktemp -d)
trap 'dpkg -r "${packages[@]}" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
debs=()
for p in "${packages[@]}"; do
  debs+=("$dist/${p}_${version}_$(dpkg --print-architecture).deb")
done
dpkg -i "${debs[@]}" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
for p in "${packages[@]}"; do
  dpkg-query -L "$p" >>"$work/files"
done

[ "$(zuv --version)" = "zuv $version" ] || fail "zuv --version: $(zuv --version)"
[ "$(man -w zuv)" = /usr/share/man/man1/zuv.1.gz ] || fail "man -w zuv: $(man -w zuv 2>&1)"
[ "$(man -w zuv-unpacker)" = /usr/share/man/man1/zuv-unpacker.1.gz ] || fail "man -w zuv-unpacker"
[ -x /usr/bin/zuv-unpacker ] || fail "no /usr/bin/zuv-unpacker"

# The machine's own databases, as the packages' triggers left them, without a desktop's settings.
xdg() { env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
  xdg-mime "$@"; }
got=$(xdg query default application/x-zuv)
[ "$got" = zuv-unpacker.desktop ] || fail "xdg-mime query default application/x-zuv: \"$got\""
cp examples/sample.zuv "$work/package-without-extension"
got=$(xdg query filetype "$work/package-without-extension")
[ "$got" = application/x-zuv ] || fail "xdg-mime query filetype of a package: \"$got\""

# The example, built against the installed libzuv-dev alone, once by CMake and once by pkg-config.
expected=$(printf 'readme.txt\t59\t63\ndocs/guide/intro.txt\t95\t29\nimages/pattern.bin\t4096\t369\ndocs/empty.txt\t0\t0')
cmake -S examples -B "$work/example" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/example.log" 2>&1 &&
  cmake --build "$work/example" >>"$work/example.log" 2>&1 || fail "the example with CMake: $(cat "$work/example.log")"
[ "$("$work/example/list_package" examples/sample.zuv)" = "$expected" ] || fail "the example (CMake) lists the sample wrong"
# shellcheck disable=SC2046  # pkg-config's flags are words
g++ -std=c++20 -o "$work/list_package" examples/list_package.cpp $(pkg-config --static --cflags --libs zuv) ||
  fail "the example with pkg-config"
[ "$("$work/list_package" examples/sample.zuv)" = "$expected" ] || fail "the example (pkg-config) lists the sample wrong"

dpkg -r "${packages[@]}" >"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
# What still stands of the packages' paths must belong to another package (a shared folder).
left=()
while read -r path; do
  if { [ -e "$path" ] || [ -L "$path" ]; } && ! dpkg-query -S "$path" >/dev/null 2>&1; then
    left+=("$path")
  fi
done < <(sort -u "$work/files")
[ ${#left[@]} -eq 0 ] || fail "left after dpkg -r: ${left[*]}"
echo "debian packages: $(sort -u "$work/files" | wc -l) paths installed, used, and removed without a trace"
