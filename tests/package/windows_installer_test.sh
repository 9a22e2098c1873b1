#!/usr/bin/env bash
# Runs the Windows installer and its uninstaller of DIST under wine, both silent (/S), in a wine prefix
# of its own, and reads back what they did: the files, the Start menu shortcut, the registry keys, the
# installed programs' versions and a listing of the sample by the installed zuv.exe. A second install
# into a folder of the user's choice (/D=) finds .zuv taken over by another program before it is
# uninstalled, and must leave that association alone. Then the portable zip runs from a folder of its
# own and leaves nothing beside its files.
#
#   bash tests/package/windows_installer_test.sh [DIST] [BUILD]    # BUILD: scripts/package.sh's folder
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=$(cd "${1:-dist}" && pwd)
build=$(cd "${2:-build-package}" && pwd)
version=$(sed -n 's/^project(ZuvUnpacker VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$dist/zuv-unpacker-$version-setup.exe

fail() { echo "FAIL: $*" >&2; exit 1; }

wine=$(dpkg -L wine64 | grep -m1 -E '/wine64$')
wineserver=$(dirname "$wine")/wineserver
export WINEPREFIX=$build/wine-installer
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

# run PROGRAM ARGS...: runs a Windows program and waits until every process it started has ended (the
# uninstaller runs on from a copy of itself), which ends the wine server.
run() { "$wine" "$@"; "$wineserver" -w; }
# value KEY NAME: the data of a registry value (NAME "" is the key's default), or nothing.
value() {
  local args=(/ve)
  [ -n "$2" ] && args=(/v "$2")
  "$wine" reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*  *REG_[A-Z_]*  *//p'
}
expect() {  # expect KEY NAME DATA
  local got
  got=$(value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 [${2:-default}]: \"$got\", expected \"$3\""
}
gone() {  # gone KEY
  if "$wine" reg query "$1" >/dev/null 2>&1; then fail "$1 is still there"; fi
}

classes='HKLM\Software\Classes'
progid=ZuvUnpacker.Package
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUV Unpacker'
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZUV Unpacker.lnk"
sample="Z:$(pwd -P | tr / '\\')\\examples\\sample.zuv"

# check_install WINDOWS_FOLDER UNIX_FOLDER
check_install() {
  local win=$1 unix=$2 f
  for f in zuv.exe zuv-unpacker.exe zuv-package.ico README.txt LICENSE.txt uninstall.exe; do
    [ -f "$unix/$f" ] || fail "$unix/$f was not installed"
  done
  [ -f "$shortcut" ] || fail "no Start menu shortcut"
  expect "$classes\\.zuv" "" "$progid"
  expect "$classes\\$progid" "" "ZUV package"
  expect "$classes\\$progid\\DefaultIcon" "" "$win\\zuv-package.ico"
  expect "$classes\\$progid\\shell\\open\\command" "" "\"$win\\zuv-unpacker.exe\" \"%1\""
  expect "$classes\\$progid\\shell\\unpackhere" "" "Unpack here"
  expect "$classes\\$progid\\shell\\unpackhere\\command" "" "\"$win\\zuv-unpacker.exe\" --unpack-here \"%1\""
  expect "$uninstall_key" DisplayName "ZUV Unpacker"
  expect "$uninstall_key" DisplayVersion "$version"
  expect "$uninstall_key" Publisher "The ZUV Unpacker developers"
  expect "$uninstall_key" DisplayIcon "$win\\zuv-unpacker.exe,0"
  expect "$uninstall_key" UninstallString "\"$win\\uninstall.exe\""
  local size
  size=$(value "$uninstall_key" EstimatedSize)
  [ $((size)) -gt 1000 ] || fail "EstimatedSize is \"$size\" (KiB), less than the programs"

  local got
  got=$("$wine" "$win\\zuv.exe" --version | tr -d '\r')
  [ "$got" = "zuv $version" ] || fail "the installed zuv.exe --version: \"$got\""
  got=$("$wine" "$win\\zuv.exe" list "$sample" | tr -d '\r')
  [ "$got" = "$("$build/linux/cli/zuv" list examples/sample.zuv)" ] ||
    fail "the installed zuv.exe lists the sample as: $got"
  # The version resources, which Explorer shows in the files' properties.
  for f in zuv.exe zuv-unpacker.exe; do
    strings -el "$unix/$f" | grep -A1 -x FileVersion | grep -qx "$version" || fail "$f has no FileVersion $version"
    strings -el "$unix/$f" | grep -A1 -x ProductName | grep -qx "ZUV Unpacker" || fail "$f has no ProductName"
  done
}

# check_removed UNIX_FOLDER
check_removed() {
  [ ! -e "$1" ] || fail "$1 is left after the uninstall: $(ls -A "$1")"
  [ ! -e "$shortcut" ] || fail "the Start menu shortcut is left"
  gone "$classes\\$progid"
  gone "$uninstall_key"
}

echo "== install into Program Files, uninstall"
run "$installer" /S
program_files="$WINEPREFIX/drive_c/Program Files/ZUV Unpacker"
check_install 'C:\Program Files\ZUV Unpacker' "$program_files"
run 'C:\Program Files\ZUV Unpacker\uninstall.exe' /S
check_removed "$program_files"
gone "$classes\\.zuv"

echo "== install with /D=, .zuv taken over by another program, uninstall"
# /D= takes the rest of the command line, spaces and all, unquoted: cmd passes it on as written.
run cmd /c "Z:$(echo "$installer" | tr / '\\') /S /D=C:\Tools\ZUV Unpacker"
chosen="$WINEPREFIX/drive_c/Tools/ZUV Unpacker"
check_install 'C:\Tools\ZUV Unpacker' "$chosen"
[ ! -e "$program_files" ] || fail "/D= installed into Program Files too"
"$wine" reg add "$classes\\.zuv" /ve /d Other.Archive /f >/dev/null
run 'C:\Tools\ZUV Unpacker\uninstall.exe' /S
check_removed "$chosen"
expect "$classes\\.zuv" "" Other.Archive

echo "== the portable zip"
portable=$WINEPREFIX/drive_c/portable
mkdir -p "$portable"
unzip -q "$dist/zuv-unpacker-$version-windows-x64.zip" -d "$portable"
folder=$portable/zuv-unpacker-$version-windows-x64
before=$(ls -A "$folder")
[ "$before" = "$(printf 'LICENSE.txt\nREADME.txt\nzuv-unpacker.exe\nzuv.exe')" ] || fail "the zip holds: $before"
got=$("$wine" "C:\\portable\\zuv-unpacker-$version-windows-x64\\zuv.exe" list "$sample" | tr -d '\r')
[ "$got" = "$("$build/linux/cli/zuv" list examples/sample.zuv)" ] || fail "the portable zuv.exe lists the sample as: $got"
[ "$(ls -A "$folder")" = "$before" ] || fail "the portable programs wrote beside themselves: $(ls -A "$folder")"
echo "windows installer: installed, registered, run and removed under wine; the portable zip runs in place"
