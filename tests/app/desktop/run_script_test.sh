#!/usr/bin/env bash
# The README's first command on a desktop, under a display of its own (Xvfb): `bash scripts/run.sh`
# opens the window on the sample package, titled with its name, and the window lists it: "Copy name" on its first and last
# rows puts the names that `zuv list` shows there on the clipboard. Then the window's program, asked to
# --unpack-here a file that is no package, shows why, and ends with status 1 once the box is closed.
# Arguments: the source folder and the build folder.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../../support/xvfb.sh" xdotool xclip

ZUV_BUILD_DIR="$build_dir" bash "$source_dir/scripts/run.sh" >"$work/run.log" 2>&1 &
run=$!
pids+=($run)
# run.sh builds first (nothing to do in a built tree), then becomes the window.
window=
for _ in $(seq 2400); do
  window=$(xdotool search --onlyvisible --name '^sample.zuv - ZUV Unpacker$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$run" 2>/dev/null || fail "run.sh ended without showing the window"
  sleep 0.1
done
[ -n "$window" ] || fail "run.sh showed no window"

# The name in the row that `key` moves to, as the row's "Copy name" (the context menu's last item) gives it.
copied_name() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$1"
  xdotool key --clearmodifiers shift+F10
  sleep 0.5
  xdotool key Up Return
  sleep 0.5
  timeout 10 xclip -o -selection clipboard
}
listing=$("$build_dir/cli/zuv" list "$source_dir/examples/sample.zuv")
first=$(sed -n 2p <<<"$listing" | awk '{print $2}')
last=$(tail -n 1 <<<"$listing" | awk '{print $2}')
[ "$(copied_name ctrl+Home)" = "$first" ] || fail "the first row does not hold $first"
[ "$(copied_name ctrl+End)" = "$last" ] || fail "the last row does not hold $last"

printf 'no package' >"$work/notes.zuv"
"$build_dir/app/qt/zuv-unpacker" --unpack-here "$work/notes.zuv" >"$work/refused.log" 2>&1 &
refused=$!
pids+=($refused)
# The box shows over the window, under the same caption; Enter closes it.
for _ in $(seq 200); do
  [ "$(xdotool search --onlyvisible --pid "$refused" --name '^ZUV Unpacker$' 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
box=$(xdotool search --onlyvisible --pid "$refused" --name '^ZUV Unpacker$' | tail -n 1)
xdotool windowfocus --sync "$box"
xdotool key Return
status=0
timeout 30 tail --pid="$refused" -f /dev/null || fail "the refused --unpack-here did not end"
wait "$refused" || status=$?
[ "$status" = 1 ] || fail "--unpack-here of a file that is no package ended with status $status"
[ ! -e "$work/notes" ] || fail "--unpack-here wrote a folder for a file that is no package"
echo "run.sh showed the window listing $first ... $last; --unpack-here refused with status 1"
