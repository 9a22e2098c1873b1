#!/usr/bin/env bash
# Makes the Debian packages of release 1.0.0 as that release built them (its commit, its packaging
# files, the flags of its scripts/package.sh), for debian_test.sh to install and then upgrade with apt.
# Its source comes from git (git archive: this clone is read, never changed); the packages are kept in
# OUT/debs and made again only when they are missing.
#
#   bash tests/package/earlier_release.sh [OUT]    # OUT: build-package/release-1.0.0
set -euo pipefail
cd "$(dirname "$0")/../.."
commit=2bf6eb781b91db0a1ae008c08ac9708bceec12a6
out=${1:-build-package/release-1.0.0}

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ "$(find "$out/debs" -name '*_1.0.0_*.deb' 2>/dev/null | wc -l)" -eq 3 ]; then
  exit 0
fi
git cat-file -e "$commit^{commit}" 2>/dev/null || fail "release 1.0.0 ($commit) is not in this clone's history"
rm -rf "$out/source" "$out/build" "$out/debs"
mkdir -p "$out/source" "$out/debs"
git archive "$commit" | tar -x -C "$out/source"

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$out/source" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  "${launcher[@]}" >"$out/build.log" 2>&1 || fail "configuring 1.0.0: $(tail -20 "$out/build.log")"
cmake --build "$out/build" --parallel "$(nproc)" --target zuv zuv-unpacker zuv_engine zuv_changelog \
  >>"$out/build.log" 2>&1 || fail "building 1.0.0: $(tail -20 "$out/build.log")"
(cd "$out/build" && cpack -G DEB -B "$out/cpack") >>"$out/build.log" 2>&1 ||
  fail "packing 1.0.0: $(tail -20 "$out/build.log")"
cp "$out/cpack"/*_1.0.0_*.deb "$out/debs/"
rm -rf "$out/source" "$out/build" "$out/cpack"
