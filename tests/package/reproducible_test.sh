#!/usr/bin/env bash
# Builds the release a second time, from the same sources in a source folder of another length and into
# another build folder (both in build-package-again), under the other of the umasks 022 and 0002, and
# compares the result with DIST byte for byte: each .deb, the installer, the zip and the two programs in
# it. No path of either build folder or of either source folder may stand inside a package or a program.
# The second source folder is a clone of this commit with the working tree's changes to tracked files.
#
#   bash tests/package/reproducible_test.sh [DIST] [BUILD]    # BUILD: the first build's folder
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=$(cd "${1:-dist}" && pwd)
first=$(cd "${2:-build-package}" && pwd)
again=$PWD/build-package-again

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$again"
mkdir -p "$again"
source=$again/source-folder-of-another-length
git clone -q --shared --no-checkout "$PWD" "$source"
git -C "$source" checkout -q --detach "$(git rev-parse HEAD)"
git diff HEAD --binary | git -C "$source" apply --allow-empty
# The umask of the first build (scripts/package.sh notes it), and the other one for this build.
first_umask=$(cat "$first/umask" 2>/dev/null || umask)
if [ "$((8#$first_umask))" -eq 2 ]; then other_umask=0022; else other_umask=0002; fi
# The time that the first build put into its packages, even where a commit has come since.
if [ -f "$first/source_date_epoch" ]; then
  SOURCE_DATE_EPOCH=$(cat "$first/source_date_epoch")
  export SOURCE_DATE_EPOCH
fi
(umask "$other_umask" && ZUV_PACKAGE_BUILD_DIR=$again ZUV_DIST_DIR=$again/dist bash "$source/scripts/package.sh") \
  >"$again/package.log" 2>&1 || fail "the second build: $(tail -20 "$again/package.log")"

different=()
for file in "$dist"/*.deb "$dist"/*.exe "$dist"/*.zip "$dist"/SHA256SUMS; do
  name=$(basename "$file")
  if cmp -s "$file" "$again/dist/$name"; then
    echo "   same bytes: $name"
  else
    different+=("$name")
  fi
done
for program in cli/zuv.exe app/win32/zuv-unpacker.exe; do
  if cmp -s "$first/windows/$program" "$again/windows/$program"; then
    echo "   same bytes: $(basename "$program")"
  else
    different+=("$program")
  fi
done
[ ${#different[@]} -eq 0 ] || fail "two builds differ in: ${different[*]}"

# Every file that the packages hold, unpacked, and the programs.
look=$again/unpacked
rm -rf "$look"
mkdir -p "$look"
for deb in "$dist"/*.deb; do
  dpkg-deb -x "$deb" "$look/$(basename "$deb" .deb)"
done
cp "$first/windows/cli/zuv.exe" "$first/windows/app/win32/zuv-unpacker.exe" "$look/"
for path in "$PWD" "$source" "$first" "$again"; do
  if found=$(grep -r -l -a -F "$path" "$look"); then
    fail "the build path $path stands in: $found"
  fi
done
rm -rf "$look"
echo "reproducible: two builds from two folders at umasks $first_umask and $other_umask give the same bytes, and no build path inside"
