#!/usr/bin/env bash
# Builds every file of the release into dist/: the Debian packages zuv, zuv-unpacker and libzuv-dev
# (CPack), the Windows installer (makensis) and the portable zip of the Windows programs, and their
# SHA256SUMS. Release builds of what the packages hold and nothing else, on every core, in
# build-package/linux and build-package/windows. The files are named with the version of
# cmake/release.cmake: the release's, or the snapshot's of a later commit.
#
#   bash scripts/package.sh
#
# The same commit gives the same bytes in any folder and under any umask: every folder and program
# in a package is 0755 and every other file 0644, the times inside the packages come from
# SOURCE_DATE_EPOCH (the commit's time unless set), no path of the build machine goes into a file, and
# the Windows linker writes no time stamp. ZUV_PACKAGE_BUILD_DIR and ZUV_DIST_DIR put the build and the
# output elsewhere (tests/package/reproducible_test.sh builds a second time so).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --package

source_dir=$PWD
build=${ZUV_PACKAGE_BUILD_DIR:-build-package}
dist=${ZUV_DIST_DIR:-dist}
mkdir -p "$build" "$dist"
build=$(cd "$build" && pwd)
dist=$(cd "$dist" && pwd)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
echo "$SOURCE_DATE_EPOCH" > "$build/source_date_epoch"  # for a second build to compare with
umask > "$build/umask"  # the caller's, which the second build varies
# Files that the tools write themselves (the members of a .deb that CPack writes, the zip's entries)
# take their modes from the umask: the build runs at 022, as dpkg-buildpackage does, whatever the
# caller's. The staged trees' modes are set on top of that (packaging/debian/prepare_staged_tree.cmake).
umask 022
jobs=$(nproc)
# rcc stores a time for each picture that it builds in; one fixed time, whatever the commit, so that a
# build folder used again gives what a new one gives. rcc takes SOURCE_DATE_EPOCH before this, so the
# programs are compiled without it (no source reads __DATE__); configure and cpack have it.
export QT_RCC_SOURCE_DATE_OVERRIDE=1
export TZ=UTC LC_ALL=C.UTF-8

# The folders of this machine are mapped away in everything the compiler writes (file names that
# headers expand, such as in assertions). Debian's hardening flags come with the native build.
# GCC tries the maps from the last one given, so the longer folder comes last: a source folder inside the
# build folder (as the reproducibility test's second build has it), or a build folder inside the source
# folder, maps to the same names either way.
if [ ${#source_dir} -gt ${#build} ]; then
  prefix_maps="-ffile-prefix-map=$build/=./ -ffile-prefix-map=$source_dir/=./"
else
  prefix_maps="-ffile-prefix-map=$source_dir/=./ -ffile-prefix-map=$build/=./"
fi

# Each configure starts from the flags below alone, not from a cache that an earlier run left.
rm -f "$build/linux/CMakeCache.txt" "$build/windows/CMakeCache.txt"

echo "== Linux programs and Debian packages"
cmake -S . -B "$build/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=OFF -DZUV_WERROR=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG $prefix_maps -fstack-protector-strong -D_FORTIFY_SOURCE=2" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
# What the three packages install; cpack, which builds nothing itself here, fails on anything missing.
env -u SOURCE_DATE_EPOCH cmake --build "$build/linux" --parallel "$jobs" --target zuv zuv-unpacker zuv_engine zuv_changelog
rm -rf "$build/linux/cpack"
(cd "$build/linux" && cpack -G DEB -B "$build/linux/cpack" >/dev/null)
version=$(sed -n 's/^ZUV_VERSION:INTERNAL=//p' "$build/linux/CMakeCache.txt")
version_numbers=$(sed -n 's/^ZUV_VERSION_DOTTED:INTERNAL=//p' "$build/linux/CMakeCache.txt")

echo "== Windows programs"
cmake -S . -B "$build/windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DZUV_BUILD_APP=OFF -DZUV_BUILD_TESTS=OFF -DZUV_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG $prefix_maps" -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-s" >/dev/null
cmake --build "$build/windows" --parallel "$jobs" --target zuv zuv-unpacker
source scripts/system_dlls.sh
check_system_dlls "$build/windows/cli/zuv.exe" "$build/windows/app/win32/zuv-unpacker.exe"

# What the installer and the zip hold, under the names they are installed as.
stage=$build/windows-files
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/windows/cli/zuv.exe" "$build/windows/app/win32/zuv-unpacker.exe" "$stage/"
cp app/windows/package_icon.ico "$stage/zuv-package.ico"
sed "s/@VERSION@/$version/" packaging/windows/README.txt | sed 's/$/\r/' > "$stage/README.txt"
# The project's license and the notice of every part of another project that the programs hold.
sed 's/$/\r/' packaging/copyright > "$stage/LICENSE.txt"
# The installer's welcome picture: the program's icon on a light ground.
convert -size 164x314 xc:'#eef3fb' \( app/pictures/program_icon_256.png -resize 120x120 \) -gravity north \
  -geometry +0+60 -composite -type TrueColor BMP3:"$stage/welcome.bmp"
chmod 0755 "$stage" "$stage"/*.exe
chmod 0644 "$stage"/*.ico "$stage"/*.txt "$stage"/*.bmp

# Files of another version that an earlier run left would stand beside this one's.
rm -f "$dist"/*.deb "$dist"/zuv-unpacker-*-setup.exe "$dist"/zuv-unpacker-*-windows-x64.zip "$dist"/SHA256SUMS

echo "== Windows installer"
installer=zuv-unpacker-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION_NUMBERS="$version_numbers" -DFILES="$stage" -DICONS="$source_dir/app/windows" \
  -DOUTFILE="$dist/$installer" packaging/windows/installer.nsi

echo "== Portable zip"
portable=zuv-unpacker-$version-windows-x64
rm -rf "$build/portable"
mkdir -p "$build/portable/$portable"
cp "$stage/zuv.exe" "$stage/zuv-unpacker.exe" "$stage/README.txt" "$stage/LICENSE.txt" "$build/portable/$portable/"
chmod 0755 "$build/portable/$portable"
find "$build/portable" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$build/portable" && zip -X -q -9 "$dist/$portable.zip" "$portable/" "$portable/zuv.exe" \
  "$portable/zuv-unpacker.exe" "$portable/README.txt" "$portable/LICENSE.txt")

cp "$build/linux/cpack"/*.deb "$dist/"
(cd "$dist" && sha256sum *.deb "$installer" "$portable.zip" > SHA256SUMS)
echo "== $dist"
(cd "$dist" && ls -l)
