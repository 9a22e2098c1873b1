#!/usr/bin/env bash
# Checks the three Debian packages of DIST with lintian and their control fields, installs release 1.0.0
# (tests/package/earlier_release.sh) and upgrades it with apt to them (as root), uses them as a user
# would, removes them again, and shows that no file of either version is left.
#
#   bash tests/package/debian_test.sh [DIST] [BUILD]    # BUILD: scripts/package.sh's folder
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=$(cd "${1:-dist}" && pwd)
build=$(cd "${2:-build-package}" && pwd)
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
debs=()
for p in "${packages[@]}"; do
  found=("$dist/${p}_"*"_$(dpkg --print-architecture).deb")
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "not one package $p in $dist: ${found[*]}"
  debs+=("${found[0]}")
done
version=$(dpkg-deb -f "${debs[0]}" Version)
dpkg --compare-versions "$version" gt 1.0.0 || fail "version $version does not sort after 1.0.0"

# lintian, Debian's own checks, at every level: no warning or error. What it says below that is shown.
# (The packages of a build at another umask have the same bytes: reproducible_test.sh.)
report=$(lintian --pedantic -I -E --fail-on error,warning --tag-display-limit 0 "${debs[@]}" 2>&1) ||
  fail "lintian: $report"
printf '%s\n' "$report" | grep -v 'running with root privileges' || true

# Each package has a synopsis of its own; zuv's description names every command and it brings
# fusermount3, without which zuv mount cannot unmount.
synopses=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Description | head -1; done | sort -u | wc -l)
[ "$synopses" -eq 3 ] || fail "the packages share a synopsis: $(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Description | head -1; done)"
description=$(dpkg-deb -f "${debs[0]}" Description)
for command in list extract test create diff grep mount; do
  grep -q "^  $command " <<<"$description" || fail "zuv's description does not name $command: $description"
done
dpkg-deb -f "${debs[0]}" Depends | grep -qw fuse3 || fail "zuv does not depend on fuse3: $(dpkg-deb -f "${debs[0]}" Depends)"

work=$(mktemp -d)
trap 'dpkg -r "${packages[@]}" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# Release 1.0.0 installed, then upgraded by apt as a user would install the new files.
bash tests/package/earlier_release.sh "$build/release-1.0.0"
earlier=("$build/release-1.0.0/debs"/*.deb)
dpkg -i "${earlier[@]}" >"$work/dpkg.log" 2>&1 || fail "dpkg -i of 1.0.0: $(cat "$work/dpkg.log")"
[ "$(zuv --version)" = "zuv 1.0.0" ] || fail "1.0.0's zuv --version: $(zuv --version)"
for p in "${packages[@]}"; do
  dpkg-query -L "$p" >>"$work/files"
done
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${debs[@]}" >"$work/apt.log" 2>&1 ||
  fail "apt-get install over 1.0.0: $(cat "$work/apt.log")"
for p in "${packages[@]}"; do
  got=$(dpkg-query -W -f='${Version} ${Status}' "$p")
  [ "$got" = "$version install ok installed" ] || fail "after apt-get install, $p is $got"
  dpkg-query -L "$p" >>"$work/files"
done

[ "$(zuv --version)" = "zuv $version" ] || fail "zuv --version: $(zuv --version)"
[ "$(man -w zuv)" = /usr/share/man/man1/zuv.1.gz ] || fail "man -w zuv: $(man -w zuv 2>&1)"
[ "$(man -w zuv-unpacker)" = /usr/share/man/man1/zuv-unpacker.1.gz ] || fail "man -w zuv-unpacker"
[ -x /usr/bin/zuv-unpacker ] || fail "no /usr/bin/zuv-unpacker"
# The man pages' date is the release's, as CHANGELOG.md gives it.
release_date=$(sed -n 's/^## \[[0-9.]*\] - \([0-9-]*\)$/\1/p' CHANGELOG.md | head -1)
for page in zuv zuv-unpacker; do
  heading=$(zcat "/usr/share/man/man1/$page.1.gz" | head -1)
  [ "$heading" = ".TH ${page^^} 1 \"$release_date\" \"ZUV Unpacker $version\" \"User Commands\"" ] ||
    fail "$page.1 begins: $heading"
done
# The Debian changelog, one entry per release from CHANGELOG.md, the newest this version's.
entries=$(zcat /usr/share/doc/zuv/changelog.gz | grep -c '^zuv (')
first=$(zcat /usr/share/doc/zuv/changelog.gz | head -1)
[ "$first" = "zuv ($version) unstable; urgency=medium" ] || fail "the changelog begins: $first"
[ "$entries" -eq "$(grep -c '^## \[' CHANGELOG.md)" ] || fail "the changelog has $entries entries"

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
# The library is static only: plain `pkg-config --libs` names what it needs, and libdir follows prefix.
grep -qx 'libdir=${prefix}/lib/'"$(dpkg-architecture -qDEB_HOST_MULTIARCH)" /usr/lib/*/pkgconfig/zuv.pc ||
  fail "zuv.pc: $(grep libdir /usr/lib/*/pkgconfig/zuv.pc)"
# shellcheck disable=SC2046  # pkg-config's flags are words
g++ -std=c++20 -o "$work/list_package" examples/list_package.cpp $(pkg-config --cflags --libs zuv) ||
  fail "the example with pkg-config"
[ "$("$work/list_package" examples/sample.zuv)" = "$expected" ] || fail "the example (pkg-config) lists the sample wrong"

dpkg -r "${packages[@]}" >"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
# What still stands of either version's paths must belong to another package (a shared folder).
left=()
while read -r path; do
  if { [ -e "$path" ] || [ -L "$path" ]; } && ! dpkg-query -S "$path" >/dev/null 2>&1; then
    left+=("$path")
  fi
done < <(sort -u "$work/files")
[ ${#left[@]} -eq 0 ] || fail "left after dpkg -r: ${left[*]}"
echo "debian packages: lintian-clean; 1.0.0 upgraded by apt to $version; $(sort -u "$work/files" | wc -l) paths installed, used, and removed without a trace"
