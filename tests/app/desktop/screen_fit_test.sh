#!/usr/bin/env bash
# The Qt window on a screen too small for it, framed by a window manager (openbox): at twice the scale
# (QT_SCALE_FACTOR=2 halves a 1024 x 768 screen), the window opens whole on the screen, its title bar
# included, so that the user can reach it to move the window.
# Arguments: the window's program and the command-line tool.
set -euo pipefail
window_program=$1
zuv=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../support/xvfb.sh" xdotool xwininfo openbox

mkdir "$work/files"
echo "a stored file" >"$work/files/a.txt"
"$zuv" create -q -o "$work/pkg.zuv" -C "$work" files >"$work/create.log" 2>&1 || fail "zuv create failed"

# openbox runs its start-up command once it manages the screen.
openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -e "$work/wm-ready" ] && break
  sleep 0.1
done
[ -e "$work/wm-ready" ] || fail "openbox did not start"

QT_SCALE_FACTOR=2 "$window_program" "$work/pkg.zuv" >"$work/window.log" 2>&1 &
pids+=($!)
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^pkg.zuv - ZUV Unpacker$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"

# The client area's place on the screen (xwininfo's absolute place; xdotool adds the frame's offset once
# more), once the window has taken its size; the frame's title bar stands above it.
for _ in $(seq 30); do
  sleep 0.2
  info=$(xwininfo -id "$window")
  previous=${last:-}
  last=$(awk -F: '/Absolute upper-left X|Absolute upper-left Y|^ *Width|^ *Height/ {printf "%d ", $2}' <<<"$info")
  [ "$last" = "$previous" ] && break
done
read -r X Y WIDTH HEIGHT <<<"$last"
echo "client at $X,$Y size ${WIDTH}x$HEIGHT" >"$work/geometry.log"
[ "$Y" -gt 0 ] || fail "the title bar is above the screen: client at y=$Y"
[ $((Y + HEIGHT)) -le 768 ] || fail "the window runs below the screen: y=$Y height=$HEIGHT"
[ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] || fail "the window runs past the screen's sides: x=$X width=$WIDTH"
