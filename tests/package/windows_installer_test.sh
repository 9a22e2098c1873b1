#!/usr/bin/env bash
# Runs the Windows installer and its uninstaller of DIST under wine, in a wine prefix of its own with a
# virtual display, and reads back what they did: the files, the Start menu shortcut, the registry keys
# (the type of .zuv files, "Default apps", the list of programs, the system PATH), the installed
# programs' versions, zuv found on PATH by a new console, and a listing of the sample by the installed
# zuv.exe. Each install is followed by an uninstall that must leave nothing of it. The cases:
#   - a silent install into Program Files;
#   - an install over a running window: silent, it fails with exit code 2 and changes nothing; through
#     its pages (driven with xdotool), it asks, closes the window and installs;
#   - a second install into another folder (/D=), which takes the first away; .zuv is taken over by
#     another program before the uninstall, which must leave that association alone;
#   - /NOPATH, which leaves PATH alone.
# Then the portable zip runs from a folder of its own and leaves nothing beside its files.
#
#   bash tests/package/windows_installer_test.sh [DIST] [BUILD]    # BUILD: scripts/package.sh's folder
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=$(cd "${1:-dist}" && pwd)
build=$(cd "${2:-build-package}" && pwd)
version=$(sed -n 's/^ZUV_VERSION:INTERNAL=//p' "$build/linux/CMakeCache.txt")
installer=$dist/zuv-unpacker-$version-setup.exe

fail() { echo "FAIL: $*" >&2; exit 1; }

wine=$(dpkg -L wine64 | grep -m1 -E '/wine64$')
wineserver=$(dirname "$wine")/wineserver
export WINEPREFIX=$build/wine-installer
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap '"$wineserver" -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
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
# windows TITLE: how many windows of the display have that title.
windows() { xwininfo -root -tree 2>/dev/null | grep -c -F "\"$1\"" || true; }
wait_for_windows() {  # wait_for_windows TITLE COUNT: until COUNT windows have TITLE (60 s at most)
  for _ in $(seq 300); do
    [ "$(windows "$1")" -ge "$2" ] && return 0
    sleep 0.2
  done
  fail "no $2 windows \"$1\" after 60 s: $(xwininfo -root -tree | grep '"' | head -20)"
}
press() {  # press KEY: to the window that has the focus, as a user would, once it has had time to show
  sleep 1
  xdotool key "$1"
}

classes='HKLM\Software\Classes'
progid=ZuvUnpacker.Package
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUV Unpacker'
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
capabilities_key='HKLM\Software\ZUV Unpacker\Capabilities'
application_key="$classes\\Applications\\zuv-unpacker.exe"
path_before=$(value "$environment_key" Path)
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZUV Unpacker.lnk"
sample="Z:$(pwd -P | tr / '\\')\\examples\\sample.zuv"

# check_install WINDOWS_FOLDER UNIX_FOLDER [nopath]
check_install() {
  local win=$1 unix=$2 f
  for f in zuv.exe zuv-unpacker.exe zuv-package.ico README.txt LICENSE.txt uninstall.exe; do
    [ -f "$unix/$f" ] || fail "$unix/$f was not installed"
  done
  [ -f "$shortcut" ] || fail "no Start menu shortcut"
  # The notices of the parts of other projects that the programs hold.
  for f in CLI11 nlohmann-json zlib winpthreads; do
    grep -q "^Files: $f/" "$unix/LICENSE.txt" || fail "LICENSE.txt has no notice of $f"
  done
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
  expect "$uninstall_key" InstallLocation "$win"
  expect "$uninstall_key" HelpLink "$win\\README.txt"
  [ -n "$(value "$uninstall_key" URLInfoAbout)" ] || fail "the uninstall entry has no URLInfoAbout"
  # "Default apps" and "Open with".
  expect 'HKLM\Software\RegisteredApplications' "ZUV Unpacker" 'Software\ZUV Unpacker\Capabilities'
  expect "$capabilities_key" ApplicationName "ZUV Unpacker"
  expect "$capabilities_key\\FileAssociations" .zuv "$progid"
  expect "$application_key\\shell\\open\\command" "" "\"$win\\zuv-unpacker.exe\" \"%1\""
  "$wine" reg query "$application_key\\SupportedTypes" /v .zuv >/dev/null 2>&1 ||
    fail "$application_key has no SupportedTypes .zuv"
  # The system PATH, read by a console started now.
  if [ "${3:-}" = nopath ]; then
    expect "$environment_key" Path "$path_before"
  else
    expect "$environment_key" Path "$path_before;$win"
    got=$("$wine" cmd /c 'zuv --version' | tr -d '\r')
    [ "$got" = "zuv $version" ] || fail "zuv --version through PATH in a new console: \"$got\""
  fi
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
  gone "$application_key"
  gone 'HKLM\Software\ZUV Unpacker'
  [ -z "$(value 'HKLM\Software\RegisteredApplications' "ZUV Unpacker")" ] || fail "RegisteredApplications keeps ZUV Unpacker"
  expect "$environment_key" Path "$path_before"
}

echo "== install into Program Files, uninstall"
run "$installer" /S
program_files="$WINEPREFIX/drive_c/Program Files/ZUV Unpacker"
check_install 'C:\Program Files\ZUV Unpacker' "$program_files"
run 'C:\Program Files\ZUV Unpacker\uninstall.exe' /S
check_removed "$program_files"
gone "$classes\\.zuv"

echo "== install over a running window: silent fails and changes nothing; through its pages it closes it"
run "$installer" /S
"$wine" 'C:\Program Files\ZUV Unpacker\zuv-unpacker.exe' &
wait_for_windows "ZUV Unpacker" 1
# What a silent install would change: the files' times, and a value of the uninstall entry that
# the earlier install's uninstaller would take away.
"$wine" reg add "$uninstall_key" /v TestMark /d 1 /f >/dev/null
times=$(stat -c '%n %Y' "$program_files"/*)
sleep 1
status=0
"$wine" "$installer" /S || status=$?
[ "$status" -eq 2 ] || fail "a silent install over a running window exits with $status, not 2"
[ "$(stat -c '%n %Y' "$program_files"/*)" = "$times" ] || fail "the silent install over a running window wrote files"
expect "$uninstall_key" TestMark 1
[ "$(windows "ZUV Unpacker")" -ge 1 ] || fail "the silent install closed the window"
# Through the pages: Next on the welcome page asks to close the window; OK closes it.
"$wine" "$installer" &
setup=$!
setup_title="ZUV Unpacker $version Setup"
wait_for_windows "$setup_title" 1
press Return
wait_for_windows "$setup_title" 2  # the question, over the wizard
press Return
for _ in $(seq 100); do
  [ "$(windows "ZUV Unpacker")" -eq 0 ] && break
  sleep 0.2
done
[ "$(windows "ZUV Unpacker")" -eq 0 ] || fail "the installer did not close the window"
sleep 2      # the components page comes once the window has gone
press Return  # Install, on the components page
# The install is complete once the folder is on PATH, its last step; then Finish ends it.
for _ in $(seq 300); do
  value "$environment_key" Path | grep -qF 'C:\Program Files\ZUV Unpacker' && break
  sleep 0.2
done
for _ in $(seq 30); do
  kill -0 "$setup" 2>/dev/null || break
  press Return  # Finish
done
kill -0 "$setup" 2>/dev/null && fail "the installer through its pages does not end"
wait "$setup" || fail "the installer through its pages exits with $?"
"$wineserver" -w
[ -z "$(value "$uninstall_key" TestMark)" ] || fail "the install through its pages left the earlier install's entry"
check_install 'C:\Program Files\ZUV Unpacker' "$program_files"
run 'C:\Program Files\ZUV Unpacker\uninstall.exe' /S
check_removed "$program_files"

echo "== a second install into another folder takes the first away; .zuv taken over by another program"
run "$installer" /S
# /D= takes the rest of the command line, spaces and all, unquoted: cmd passes it on as written.
run cmd /c "Z:$(echo "$installer" | tr / '\\') /S /D=C:\Apps\ZUV Test"
chosen="$WINEPREFIX/drive_c/Apps/ZUV Test"
check_install 'C:\Apps\ZUV Test' "$chosen"
[ ! -e "$program_files" ] || fail "the first install is left in Program Files: $(ls -A "$program_files")"
"$wine" reg add "$classes\\.zuv" /ve /d Other.Archive /f >/dev/null
run 'C:\Apps\ZUV Test\uninstall.exe' /S
check_removed "$chosen"
expect "$classes\\.zuv" "" Other.Archive
"$wine" reg delete "$classes\\.zuv" /f >/dev/null

echo "== /NOPATH"
run "$installer" /S /NOPATH
check_install 'C:\Program Files\ZUV Unpacker' "$program_files" nopath
run 'C:\Program Files\ZUV Unpacker\uninstall.exe' /S
check_removed "$program_files"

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
echo "windows installer: installed, registered, run and removed under wine, over a running window and into a second folder; the portable zip runs in place"
