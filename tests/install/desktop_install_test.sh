#!/usr/bin/env bash
# Installs the window's component into a scratch prefix and checks it as a freedesktop desktop reads it:
# the desktop entry is valid and opens application/x-zuv, the type's database built from the prefix
# knows a package by its name and by its first bytes, the icons have their sizes, and the AppStream
# description is accepted.
#
#   desktop_install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
build=$1 source=$2 work=$3
rm -rf "$work"
mkdir -p "$work/home"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --component zuv-unpacker >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

entry=$prefix/share/applications/zuv-unpacker.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate reports: $report"
grep -qx 'MimeType=application/x-zuv;' "$entry" || fail "the desktop entry names no application/x-zuv"
grep -qx 'Exec=zuv-unpacker %f' "$entry" || fail "the desktop entry does not pass the file"

for size in 16 32 48 256; do
  for icon in apps/zuv-unpacker.png mimetypes/application-x-zuv.png; do
    path=$prefix/share/icons/hicolor/${size}x${size}/$icon
    file "$path" | grep -q "PNG image data, $size x $size," || fail "$path: $(file -b "$path")"
  done
done

appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml >/dev/null ||
  fail "appstreamcli rejects $(appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml)"

update-mime-database "$prefix/share/mime" 2>/dev/null  # it notes that the prefix is not on the search path
update-desktop-database "$prefix/share/applications"

# Only the prefix's data, with no desktop environment: xdg-mime reads the shared-mime-info database.
query() {
  env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_DIRS="$prefix/share" xdg-mime query "$@"
}
cp "$source/examples/sample.zuv" "$work/sample.zuv"
cp "$source/examples/sample.zuv" "$work/no-extension"  # known by its first bytes ".zuv"
printf 'plain text\n' > "$work/plain"
cases=(
  "sample.zuv application/x-zuv"
  "no-extension application/x-zuv"
  "plain text/plain"
)
for case in "${cases[@]}"; do
  set -- $case
  got=$(query filetype "$work/$1")
  [ "$got" = "$2" ] || fail "xdg-mime query filetype $1: $got, expected $2"
done
got=$(query default application/x-zuv)
[ "$got" = zuv-unpacker.desktop ] || fail "xdg-mime query default application/x-zuv: \"$got\""
echo "desktop install: entry, type, icons and metainfo as a desktop reads them"
