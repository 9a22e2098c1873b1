#!/usr/bin/env bash
# Dragging stored files out of the Qt window into a drop target of another process, under a display of its
# own (Xvfb, with the pointer and keys of xdotool): Ctrl+A and a drag deliver every file of the package,
# each with its stored bytes; a click and a drag deliver that row's file alone.
# Arguments: the window's program, the command-line tool and the drop target (drop_target.cpp).
set -euo pipefail
window_program=$1
zuv=$2
drop_target=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../support/xvfb.sh" xdotool

# Enough files to fill the grid, so that the middle of the window is on a row.
mkdir "$work/files"
for n in $(seq -w 1 40); do
  head -c $((10#$n * 37)) /dev/urandom >"$work/files/f$n.bin"
done
"$zuv" create -q -o "$work/pkg.zuv" -C "$work" files >"$work/create.log" 2>&1 || fail "zuv create failed"

# Waits for a visible window of process `pid` whose title matches `name`, and prints its id.
window_of() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window \"$2\""
}

"$window_program" "$work/pkg.zuv" >"$work/window.log" 2>&1 &
unpacker=$!
pids+=($unpacker)
main=$(window_of "$unpacker" 'ZUV Unpacker')
xdotool windowmove --sync "$main" 0 0
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
grab_x=$((X + WIDTH / 3))
grab_y=$((Y + HEIGHT / 2))

# Starts the drop target, drags from the grab point onto it, and keeps what it received in `report`.
drag_to_target() {
  local report=$1 target id
  "$drop_target" >"$report" 2>"$work/target.log" &
  target=$!
  pids+=($target)
  id=$(window_of "$target" '^Drop target$')
  xdotool windowmove --sync "$id" 600 0
  sleep 0.5
  xdotool mousemove --sync "$grab_x" "$grab_y" mousedown 1
  # Past the drag distance, then over the target in steps: the drag takes the files out first.
  for step in 5 10 20 40; do
    xdotool mousemove "$((grab_x + step))" "$grab_y"
    sleep 0.3
  done
  sleep 1
  for x in 500 650 700 750; do
    xdotool mousemove "$x" 150
    sleep 0.3
  done
  xdotool mouseup 1
  timeout 20 tail --pid="$target" -f /dev/null || fail "the drop target took no drop"
}

# Every FILE line of `report` names a file of the package and holds its bytes; prints how many there were.
check_report() {
  local report=$1 name size hex count=0
  while read -r kind name size hex; do
    [ "$kind" = FILE ] || continue
    [ -f "$work/files/$name" ] || fail "the drop delivered \"$name\", no file of the package"
    [ "$size" = "$(stat -c %s "$work/files/$name")" ] || fail "$name arrived with $size bytes"
    [ "$hex" = "$(od -An -v -tx1 "$work/files/$name" | tr -d ' \n')" ] || fail "$name arrived with other bytes"
    count=$((count + 1))
  done <"$report"
  echo "$count"
}

# Ctrl+A in the grid, then a drag: all 40 files.
xdotool windowfocus --sync "$main"
xdotool mousemove --sync "$grab_x" "$grab_y" click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
sleep 0.3
drag_to_target "$work/all.report"
[ "$(check_report "$work/all.report")" = 40 ] || fail "a drag of all rows delivered: $(cat "$work/all.report")"
grep -qx 'TEXT 40' "$work/all.report" || fail "text/plain does not name the 40 files"

# A click makes one row the selection; its drag delivers its file alone.
xdotool windowfocus --sync "$main"
xdotool mousemove --sync "$grab_x" "$grab_y" click 1
sleep 0.3
drag_to_target "$work/one.report"
[ "$(check_report "$work/one.report")" = 1 ] || fail "a drag of one row delivered: $(cat "$work/one.report")"
echo "a drag of all rows delivered 40 files, a drag of one row its file, each with its bytes"
